// The POSIX platform's output on a pseudo-terminal, in a child process of its own: standard output
// has one writer at a time, also when a change of the window's size makes the screen send what it
// had made for the old size.
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/signals.h"
#include "platform/posix/terminal_modes.h"
#include "tests/platform/posix/pty_child.h"

namespace {

constexpr auto HELD_FOR = std::chrono::milliseconds(300);

// The child draws and scrolls, so that the screen has bytes made for the window's size still to
// send, and the window then shrinks. Meanwhile another thread holds the output, as a suspension
// or an ending does. The child reports how long its next look at the screen took.
void runResizeChild(int report) {
    platform::PosixPlatform posix;
    platform::ScreenBufferInfo info{};
    posix.getScreenBufferInfo(info);
    const platform::Cell cell{'x'};
    posix.writeCells(&cell, 1, {0, 0});
    posix.deliverOutput();
    const platform::Rect belowTop{0, 1, static_cast<int16_t>(info.size.x - 1), static_cast<int16_t>(info.size.y - 1)};
    posix.scrollBuffer(belowTop, {0, 0}, platform::Cell{});
    winsize smaller{10, 40, 0, 0};
    ioctl(STDOUT_FILENO, TIOCSWINSZ, &smaller);
    pollfd changed{platform::wakeDescriptor(), POLLIN, 0};
    poll(&changed, 1, 2000);

    std::atomic<bool> held{false};
    std::thread holder([&held] {
        const std::lock_guard lock(platform::outputLock());
        held = true;
        std::this_thread::sleep_for(HELD_FOR);
    });
    while (!held) std::this_thread::yield();
    const auto start = std::chrono::steady_clock::now();
    posix.getScreenBufferInfo(info);
    const auto took = std::chrono::steady_clock::now() - start;
    holder.join();
    writeLine(report, std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
    platform::restoreTerminal();
}

TEST(TerminalOutputTest, AChangeOfSizeSendsNothingWhileAnotherWriterHoldsTheOutput) {
    const PtyChild child = startPtyChild(runResizeChild);
    const std::string took = readLine(child.report);
    ASSERT_FALSE(took.empty());
    EXPECT_GE(std::stoi(took), 250) << "the bytes for the old size waited for the output to be free";
    const int status = endOfChild(child.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    close(child.master);
    close(child.report);
}

}  // namespace
