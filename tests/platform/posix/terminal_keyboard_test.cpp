// The terminal keyboard in a pseudo-terminal, in a child process of its own: raw mode, the short
// time-out that tells a lone Esc from the start of a sequence, the longer one a sequence cut by a
// slow link gets, and strings passed over whatever the pauses in them.
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/posix/posix_platform.h"
#include "platform/posix/terminal_modes.h"
#include "tests/platform/posix/pty_child.h"

namespace {

// The child: raw mode on, then for each key-down its character and how many waits it took.
void runKeyboardChild(int report, int keys) {
    platform::PosixPlatform posix;
    posix.setConsoleMode(platform::StdStream::Input, platform::INPUT_PROCESSED);
    termios raw{};
    tcgetattr(STDIN_FILENO, &raw);
    const bool rawAsAsked =
        (raw.c_lflag & (ICANON | ECHO)) == 0 && (raw.c_lflag & ISIG) != 0 && (raw.c_iflag & ICRNL) == 0;
    writeLine(report, rawAsAsked ? "raw" : "not raw");
    for (int i = 0; i < keys; ++i) {
        platform::InputRecord record;
        int waits = 0;
        do {
            for (; posix.readInput(record) != 1; ++waits) posix.waitForInput(2000);
        } while (!record.key.keyDown);
        writeLine(report, std::to_string(record.key.virtualKey) + " " + std::to_string(record.key.character) + " " +
                              std::to_string(waits));
    }
    platform::restoreTerminal();
}

PtyChild startKeyboardChild(int keys) {
    return startPtyChild([keys](int report) { runKeyboardChild(report, keys); });
}

struct KeySeen {
    int virtualKey = -1;
    int character = -1;
    int waits = -1;
    int64_t ms = -1;  // from sending the bytes to the report
};

KeySeen sendAndRead(const PtyChild& child, const std::string& bytes) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(::write(child.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    KeySeen key;
    std::istringstream(readLine(child.report)) >> key.virtualKey >> key.character >> key.waits;
    key.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    return key;
}

// Writes the bytes, then waits as a slow link may between two parts of what a terminal sent.
void sendThenPause(const PtyChild& child, const std::string& bytes, int ms) {
    ASSERT_EQ(::write(child.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TEST(TerminalKeyboardTest, LoneEscArrivesAfterAShortPauseCutSequencesAndStringsAfterLongOnes) {
    const PtyChild child = startKeyboardChild(7);
    ASSERT_EQ(readLine(child.report), "raw");

    const KeySeen esc = sendAndRead(child, "\x1b");
    EXPECT_EQ(esc.virtualKey, platform::vk::Escape);
    EXPECT_GE(esc.ms, 25);    // held back for the rest of a possible sequence, then released
    EXPECT_LE(esc.waits, 5);  // without another byte by a wait that ends at the deadline, not by spinning

    // A sequence cut after its start waits for its rest through a slow link's pause: Ctrl+Left.
    sendThenPause(child, "\x1b[", 150);
    EXPECT_EQ(sendAndRead(child, "1;5D").virtualKey, platform::vk::Left);
    // One that never goes on is, after that pause, the key its bytes make alone: Alt+[.
    const KeySeen altBracket = sendAndRead(child, "\x1b[");
    EXPECT_EQ(altBracket.character, '[');
    EXPECT_GE(altBracket.ms, 250);
    EXPECT_LE(altBracket.waits, 5);

    EXPECT_EQ(sendAndRead(child, "\r").character, 13);

    // Strings cut by pauses longer than any time-out type nothing up to their ends.
    sendThenPause(child, "\x1b]0;cut ac", 400);
    sendThenPause(child, "ross reads\x07", 50);
    EXPECT_EQ(sendAndRead(child, "q").character, 'q');
    sendThenPause(child, "\x1bP1$r", 400);
    sendThenPause(child, "0m\x1b", 400);
    sendThenPause(child, "\\", 50);
    EXPECT_EQ(sendAndRead(child, "r").character, 'r');
    sendThenPause(child, "\x1b_never ended", 400);
    EXPECT_EQ(sendAndRead(child, "s\x7f").character, '\b');  // ended by a byte no string holds

    const int status = endOfChild(child.pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    termios after{};
    tcgetattr(child.master, &after);
    EXPECT_EQ(after.c_lflag, child.settings.c_lflag);
    EXPECT_EQ(after.c_iflag, child.settings.c_iflag);
    close(child.master);
    close(child.report);
}

}  // namespace
