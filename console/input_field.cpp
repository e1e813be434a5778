// Answer fields: the typed line or standard input, read one text field per answer.
#include "console/input_field.h"

#include <array>
#include <utility>

#include "console/console_setup.h"
#include "console/console_state.h"
#include "console/input_field_internal.h"
#include "console/keys.h"
#include "console/line_editor.h"
#include "platform/exit_status.h"
#include "platform/platform.h"

namespace {

constexpr int END_MARK = -1;

bool isBlank(int c) { return c == ' ' || c == '\t'; }

// After a CR, an LF belongs to the same line end; any other byte starts the next read. A typed
// line is there whole, so the LF is looked for at once; on the stream it is dropped when it comes,
// as the next byte: the CR ends the answer without waiting for a byte that may come much later.
void finishLineEnd() {
    ConsoleState& state = consoleState();
    if (state.input.stream) {
        state.putBack.lineFeedOwed = true;
        return;
    }
    const int next = nextInputByte();
    if (next != '\n' && next != END_MARK) putBackInputByte(static_cast<uint8_t>(next));
}

// The next byte of standard input: a byte put back, or the next one read.
int nextStreamByte(PutBackArea& back) {
    if (back.count > 0) return back.bytes[--back.count];
    platform::Platform& os = platform::currentPlatform();
    if (!back.lineFeedOwed) return os.readInputByte();
    back.lineFeedOwed = false;
    const int c = os.readInputByte();
    return c == '\n' ? os.readInputByte() : c;
}

// What follows a closed quote or a full buffer: blanks are skipped, one separator is used up,
// anything else is left for the next read.
void readFieldTail(int c) {
    while (isBlank(c)) c = nextInputByte();
    if (c == '\r') {
        finishLineEnd();
    } else if (c != '\n' && c != ',' && c != END_MARK) {
        putBackInputByte(static_cast<uint8_t>(c));
    }
}

}  // namespace

bool inputRedirected() {
    uint32_t mode = 0;
    return !platform::currentPlatform().getConsoleMode(platform::StdStream::Input, mode);
}

platform::CodePage answerCodePage() { return platform::currentPlatform().inputCodePage(); }

void beginStreamAnswer() {
    InputContext& input = consoleState().input;
    input.stream = true;
    input.line.clear();
    input.readPos = 0;
}

void beginTypedAnswer(Text line) {
    InputContext& input = consoleState().input;
    input.stream = false;
    input.line = std::move(line);
    input.readPos = 0;
}

int beginInput(const Text* prompt, int32_t addQuestionMark, int32_t addLineEnd) {
    if (inputRedirected()) {
        beginStreamAnswer();
    } else {
        beginTypedAnswer(readConsoleLine(prompt, addQuestionMark, addLineEnd));
    }
    return 0;
}

// A text field: the rest of the line after leading blanks, up to a comma or the line end; a
// leading quotation mark makes commas part of it up to the closing mark.
uint32_t readInputField(uint8_t* buffer, uint32_t limit) {
    int c = nextInputByte();
    InputContext& input = consoleState().input;
    input.fieldGiven = !input.stream || c != END_MARK;
    while (isBlank(c)) c = nextInputByte();
    uint32_t count = 0;
    bool inQuote = false;
    while (c != END_MARK) {
        if ((c == ',' && !inQuote) || c == '\n') break;
        if (c == '\r') {
            finishLineEnd();
            break;
        }
        if (c == '"' && inQuote) {
            readFieldTail(nextInputByte());
            break;
        }
        if (c == '"' && count == 0) {
            inQuote = true;
        } else {
            buffer[count++] = static_cast<uint8_t>(c);
        }
        c = nextInputByte();
        if (count == limit || c == END_MARK) {
            readFieldTail(c);
            break;
        }
    }
    buffer[count] = 0;
    return count;
}

int inputString(Text& target) {
    std::array<uint8_t, INPUT_FIELD_MAX + 1> buffer{};
    readInputField(buffer.data(), INPUT_FIELD_MAX);
    // A zero byte inside the field ends the answer there.
    target.assign(reinterpret_cast<const char*>(buffer.data()));
    return 0;
}

bool answerGiven() { return consoleState().input.fieldGiven; }

int nextInputByte() {
    ConsoleState& state = consoleState();
    InputContext& input = state.input;
    if (input.stream) return nextStreamByte(state.putBack);
    if (input.readPos >= input.line.size()) return END_MARK;
    return static_cast<uint8_t>(input.line[input.readPos++]);
}

void putBackInputByte(uint8_t b) {
    ConsoleState& state = consoleState();
    if (state.input.stream) {
        PutBackArea& back = state.putBack;
        if (back.count < static_cast<int>(back.bytes.size())) back.bytes[back.count++] = b;
    } else if (state.input.readPos > 0) {
        --state.input.readPos;
    }
}

bool awaitInputByte() {
    PutBackArea& back = consoleState().putBack;
    if (back.count > 0) return true;
    const int c = nextStreamByte(back);
    if (c == END_MARK) return false;
    back.bytes[back.count++] = static_cast<uint8_t>(c);
    return true;
}

void waitForKeyOrInput() {
    if (!inputRedirected()) {
        waitForKey();
    } else if (!awaitInputByte()) {
        platform::currentPlatform().exitProcess(platform::EXIT_OK);
    }
}
