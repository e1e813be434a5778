// The set-up every test over the in-memory console shares: fresh console state and a console of
// its own, installed as the platform the code under test talks to and set up as the program sets
// up its console.
#pragma once

#include <gtest/gtest.h>

#include <utility>

#include "console/console_setup.h"
#include "console/console_state.h"
#include "platform/platform.h"
#include "platform/testing/memory_console.h"

// Console is the in-memory console or a test's own kind of it, built from a size.
template <typename Console = platform::MemoryConsole>
class ConsoleFixture : public ::testing::Test {
protected:
    void SetUp() override { openConsole(80, 25, 25); }

    // A console whose buffer is width x bufferHeight under a window of windowHeight rows.
    void openConsole(int width, int bufferHeight, int windowHeight) {
        install(Console(width, bufferHeight, windowHeight));
    }
    // Neither standard stream a console.
    void openRedirected() { install(Console::redirected()); }
    // An 80x25 console whose standard output is redirected.
    void openRedirectedOutput() {
        Console fresh(80, 25, 25);
        fresh.outputIsConsole = false;
        install(std::move(fresh));
    }

    Console console{80, 25, 25};

private:
    void install(Console fresh) {
        resetConsoleState();
        console = std::move(fresh);
        platform::setPlatform(&console);
        setUpConsole();
    }
};
