// Print operations: the exact bytes of numbers and texts, and writes to redirected output.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "console/console_state.h"
#include "console/print.h"
#include "tests/console_fixture.h"

namespace {

class PrintTest : public ConsoleFixture<> {
protected:
    // Both standard streams are redirected, so every printed byte lands in console.output instead
    // of screen cells.
    void SetUp() override { openRedirected(); }
};

TEST_F(PrintTest, IntegersHaveASignPosition) {
    struct Case {
        int32_t value;
        int32_t flags;
        std::string bytes;
    };
    // Non-negative values get a space where the minus sign would go, INT_MIN prints in full, and
    // PRINT_NEWLINE appends "\r\n".
    const Case cases[] = {
        {7, 0, " 7"},
        {0, 0, " 0"},
        {INT_MIN, 0, "-2147483648"},
        {-7, PRINT_NEWLINE, "-7\r\n"},
        {12, PRINT_NEWLINE, " 12\r\n"},
    };
    for (const Case& c : cases) {
        // Cleared so each case compares only its own bytes.
        console.output.clear();
        printInteger(SCREEN, c.value, c.flags);
        EXPECT_EQ(console.output, c.bytes) << c.value;
    }
}

TEST_F(PrintTest, RedirectedOutputGetsExactlyThePrintedBytes) {
    clearScreen(CLEAR_DEFAULT);
    printText(SCREEN, "", 0);
    // An empty text adds nothing by itself; with PRINT_NEWLINE it still gives "\r\n".
    printText(SCREEN, "", PRINT_NEWLINE);
    printInteger(SCREEN, 1, 0);
    printText(SCREEN, " of", 0);
    printInteger(SCREEN, 5, PRINT_NEWLINE);
    printLiteral(SCREEN, "? ", 0);
    // The explicit length of 9 keeps the embedded NUL; control and escape bytes are expected to
    // pass through unchanged, making 22 bytes in all.
    printText(SCREEN, std::string("a\nb\0\a\x1b[2J\xff", 9), 0);
    EXPECT_EQ(console.output, std::string("\r\n 1 of 5\r\n? a\nb\0\a\x1b[2J\xff", 22));
}

// A stream that takes a few bytes at a time still gets every byte; one that fails drops the rest.
class ShortWriteConsole : public platform::MemoryConsole {
public:
    using MemoryConsole::MemoryConsole;
    bool writeOutput(const uint8_t* bytes, uint32_t count, uint32_t& written) override {
        // failAfter counts calls: once it reaches 0, this call and every later one fail.
        if (failAfter-- <= 0) return false;
        return MemoryConsole::writeOutput(bytes, count < 3 ? count : 3, written);
    }
    int failAfter = 1000;
};

class ShortWritesTest : public ConsoleFixture<ShortWriteConsole> {
protected:
    void SetUp() override { openRedirectedOutput(); }
};

TEST_F(ShortWritesTest, PartialWritesAreContinuedAndFailuresDropTheRest) {
    printText(SCREEN, "Name the capital of Peru", PRINT_NEWLINE);
    EXPECT_EQ(console.output, "Name the capital of Peru\r\n");
    console.output.clear();
    // Two calls succeed with 3 bytes each, giving "Incorr"; the third fails, and the rest is
    // dropped.
    console.failAfter = 2;
    printText(SCREEN, "Incorrect", 0);
    EXPECT_EQ(console.output, "Incorr");
}

}  // namespace
