// The keyboard layer: key events as key texts, the ring of keys, and the control handler.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "console/console_state.h"
#include "console/keys.h"
#include "console/keys_internal.h"
#include "platform/keyboard_layout.h"
#include "platform/platform.h"
#include "tests/console_fixture.h"

namespace {

using platform::KeyEvent;
namespace vk = platform::vk;
namespace scan_code = platform::scan_code;

// Short names for the platform's modifier bits, combined with | to build the control state each
// test event carries.
constexpr uint32_t ALT = platform::key_state::LeftAlt;
constexpr uint32_t CTRL = platform::key_state::LeftCtrl;
constexpr uint32_t SHIFT = platform::key_state::Shift;
constexpr uint32_t ENHANCED = platform::key_state::Enhanced;

// A key-down event: an event with a repeat count of 0 yields no key text, while a count above 1
// still yields the key's text only once.
KeyEvent down(uint16_t virtualKey, uint16_t scanCode, uint8_t ch, uint32_t state = 0, uint16_t repeat = 1) {
    return {true, repeat, virtualKey, scanCode, ch, state};
}

KeyEvent up(uint16_t virtualKey, uint16_t scanCode, uint8_t ch, uint32_t state = 0) {
    return {false, 1, virtualKey, scanCode, ch, state};
}

// Function key n sits at virtual key vk::F1 + n - 1, so F12 is vk::F1 + 11; its scan code comes
// from the platform's layout table.
KeyEvent functionKey(int n, uint32_t state = 0) {
    return down(static_cast<uint16_t>(vk::F1 + n - 1), platform::functionKeyScanCode(n), 0, state);
}

// Alt held while digits are typed on the keypad (Num Lock on), then Alt let go.
std::vector<KeyEvent> altKeypad(const std::vector<int>& digits) {
    // Alt goes down with scan code 56, and each digit is pressed and released with Alt still held.
    std::vector<KeyEvent> events{down(vk::Alt, 56, 0, ALT)};
    for (int digit : digits) {
        const auto key = static_cast<uint16_t>(vk::Numpad0 + digit);
        events.push_back(down(key, platform::keypadDigitScanCode(digit), 0, ALT));
        events.push_back(up(key, platform::keypadDigitScanCode(digit), 0, ALT));
    }
    // The closing Alt key-up carries no modifier state, and it is this release that turns the
    // digits into one character: 6,5 gives 65, "A", and 2,5,6 wraps past 255 to byte 0.
    events.push_back(up(vk::Alt, 56, 0));
    return events;
}

// An extended key text is two bytes, 0xFF and then the key's code; a lone "\xFF" is the character
// 255 instead.
Text ext(uint8_t code) { return Text{'\xFF', static_cast<char>(code)}; }

class KeysTest : public ConsoleFixture<> {
protected:
    // Every key text pollKey hands out until it has none.
    std::vector<Text> drainKeys() {
        // The loop stops at the first empty text, so it relies on pollKey returning "" once no key
        // is buffered.
        std::vector<Text> texts;
        for (Text text = pollKey(); !text.empty(); text = pollKey()) texts.push_back(text);
        return texts;
    }
};

TEST_F(KeysTest, KeyEventsGiveTheirKeyTexts) {
    struct Case {
        const char* name;
        std::vector<KeyEvent> events;
        std::vector<Text> texts;
    };
    const Case cases[] = {
        {"plain character, key-up adds nothing", {down('A', 30, 'a'), up('A', 30, 'a')}, {"a"}},
        {"shifted character", {down('A', 30, 'A', SHIFT)}, {"A"}},
        {"modifiers alone",
         {down(vk::Shift, 42, 0, SHIFT), down(vk::Control, 29, 0, CTRL), down(vk::Alt, 56, 0, ALT),
          down(vk::Control, 29, 0, platform::key_state::RightCtrl | ENHANCED),
          down(vk::Alt, 56, 0, platform::key_state::RightAlt | ENHANCED), up(vk::Alt, 56, 0)},
         {}},
        {"Up, enhanced", {down(vk::Up, scan_code::Up, 0, ENHANCED)}, {ext(72)}},
        {"Ctrl+Up, enhanced", {down(vk::Up, scan_code::Up, 0, ENHANCED | CTRL)}, {ext(141)}},
        {"keypad 8 with Num Lock off", {down(vk::Up, scan_code::Up, 0)}, {ext(72)}},
        {"Ctrl+keypad 8 with Num Lock off", {down(vk::Up, scan_code::Up, 0, CTRL)}, {ext(141)}},
        {"keypad 8 with Num Lock on types its digit",
         {down(vk::Numpad0 + 8, platform::keypadDigitScanCode(8), '8')},
         {"8"}},
        {"Delete, enhanced, with Alt", {down(vk::Delete, scan_code::Delete, 0, ENHANCED | ALT)}, {ext(163)}},
        {"keypad Enter carrying its character", {down(vk::Return, 28, 13, ENHANCED)}, {"\r"}},
        {"Ctrl+keypad Enter without a character", {down(vk::Return, 28, 0, ENHANCED | CTRL)}, {"\n"}},
        {"Ctrl+keypad /", {down(vk::Divide, 53, 0, ENHANCED | CTRL)}, {ext(149)}},
        {"Alt+keypad / carrying its own character", {down(vk::Divide, 53, '/', ENHANCED | ALT)}, {ext(53)}},
        {"Ctrl+keypad . carrying its own character", {down(vk::Decimal, scan_code::Delete, '.', CTRL)}, {ext(147)}},
        {"F1 with each modifier",
         {functionKey(1), functionKey(1, SHIFT), functionKey(1, CTRL), functionKey(1, ALT)},
         {ext(59), ext(84), ext(94), ext(104)}},
        {"Alt wins over Ctrl and Shift", {functionKey(1, ALT | CTRL | SHIFT)}, {ext(104)}},
        {"F12", {functionKey(12)}, {ext(134)}},
        {"Alt+X carrying x", {down('X', 45, 'x', ALT)}, {ext(45)}},
        {"Alt+Shift+X carrying X", {down('X', 45, 'X', ALT | SHIFT)}, {ext(45)}},
        {"Alt with a character not the key's own", {down('X', 45, '#', ALT)}, {"#"}},
        {"Ctrl+A", {down('A', 30, 1, CTRL)}, {"\x01"}},
        {"Shift+Tab", {down(vk::Tab, 15, 9, SHIFT)}, {ext(15)}},
        {"Alt+Backspace", {down(vk::Back, 14, 8, ALT)}, {ext(224)}},
        {"scan code past the table", {down(0, 100, 'q'), down(0, 100, 0)}, {"q"}},
        {"repeat count 0", {down('A', 30, 'a', 0, 0)}, {}},
        {"repeat count 5", {down('A', 30, 'a', 0, 5)}, {"a"}},
        {"Alt-keypad 6,5", altKeypad({6, 5}), {"A"}},
        {"Alt-keypad 2,5,6 wraps to byte 0", altKeypad({2, 5, 6}), {Text(1, '\0')}},
        {"Alt-keypad 2,5,5 is a character, not an extended key", altKeypad({2, 5, 5}), {"\xFF"}},
        {"Alt-keypad 0 alone", altKeypad({0}), {}},
        {"a key between the digits drops the number",
         {down(vk::Alt, 56, 0, ALT), down(vk::Numpad0 + 6, platform::keypadDigitScanCode(6), 0, ALT),
          down('X', 45, 'x', ALT), down(vk::Numpad0 + 5, platform::keypadDigitScanCode(5), 0, ALT), up(vk::Alt, 56, 0)},
         {ext(45), "\x05"}},
    };
    // Each case starts from a reset console, so neither the ring nor an Alt-keypad number in
    // progress leaks into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetConsoleState();
        for (const KeyEvent& event : c.events) console.typeKey(event);
        EXPECT_EQ(drainKeys(), c.texts);
    }
}

// keyAvailable only looks: it drops the mouse and focus records ahead of and behind the key, yet
// leaves the key itself to pollKey, so a second call still answers 1.
TEST_F(KeysTest, AvailabilityTakesNothingAndOtherRecordsAreDropped) {
    EXPECT_EQ(keyAvailable(), 0);
    EXPECT_EQ(pollKey(), "");
    console.pendingInput.push_back({platform::InputKind::Mouse, {}});
    console.typeText("a");
    console.pendingInput.push_back({platform::InputKind::Focus, down('B', 48, 'b')});
    EXPECT_EQ(keyAvailable(), 1);
    EXPECT_EQ(keyAvailable(), 1);
    EXPECT_TRUE(console.pendingInput.empty());
    EXPECT_EQ(pollKey(), "a");
    EXPECT_EQ(keyAvailable(), 0);
}

// More keys than the ring holds wait in the console's queue: none is lost, and they come out in
// the order typed.
TEST_F(KeysTest, KeysBeyondTheRingWaitInTheConsoleQueue) {
    constexpr int typed = 600;
    // Character bytes run from 1 to 250, so none is byte 0 or the 0xFF that begins an extended
    // text.
    auto character = [](int i) { return static_cast<char>(1 + i % 250); };
    std::vector<Text> expected;
    for (int i = 0; i < typed; ++i) {
        console.typeText(std::string(1, character(i)));
        expected.emplace_back(1, character(i));
    }
    // The ring holds KEY_BUFFER_SLOTS - 1 keys; filling it stops the reading of the console queue
    // part-way, just before the filling key's key-up.
    EXPECT_EQ(keyAvailable(), 1);
    EXPECT_EQ(console.pendingInput.size(), size_t{2 * (typed - (KEY_BUFFER_SLOTS - 1)) + 1})
        << "the key-up of the key that filled the ring, and every key after it, still queued";
    EXPECT_EQ(drainKeys(), expected);
}

// Without the keyboard's set-up the handler declines even a close request.
TEST_F(KeysTest, CloseRequestsBecomeAltF4AndOtherControlEventsAreDeclined) {
    EXPECT_FALSE(console.raiseControlEvent(platform::control_event::Close)) << "offered before the keyboard's set-up";
    setUpKeyboard();
    struct Case {
        uint32_t type;
        bool handled;
    };
    const Case cases[] = {
        {platform::control_event::Close, true},
        {platform::control_event::Logoff, true},
        {platform::control_event::Shutdown, true},
        {platform::control_event::CtrlC, false},
        {platform::control_event::CtrlBreak, false},
        {3, false},
        {7, false},
    };
    // Close, logoff and shutdown each queue one Alt+F4 text; ext(107) follows from Alt+F1 being
    // 104. Every other type, known or not, queues nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(console.raiseControlEvent(c.type), c.handled);
        EXPECT_EQ(pollKey(), c.handled ? ext(107) : "");
    }
}

// The ring never fills here, so every key must come out exactly once, typed keys in order.
TEST_F(KeysTest, CloseKeysFromAnotherThreadMixWithTypedKeys) {
    constexpr int closes = 300;
    constexpr size_t typedCount = 200;
    setUpKeyboard();
    std::atomic<bool> closerDone{false};
    std::thread closer([&] {
        for (int i = 0; i < closes; ++i) console.raiseControlEvent(platform::control_event::Close);
        closerDone = true;
    });
    std::string typed;
    std::string taken;
    int closeKeys = 0;
    for (;;) {
        // The closer's state is read before the poll: an empty poll that follows a finished closer
        // proves every close key was already taken, whereas a read after the poll could miss a key
        // appended in between.
        const bool finished = closerDone;
        // One character is typed per round until 200 are typed, so typed keys and close keys
        // interleave in the ring.
        if (typed.size() < typedCount) {
            typed += static_cast<char>('a' + typed.size() % 26);
            console.typeText(typed.substr(typed.size() - 1));
        }
        const Text text = pollKey();
        if (text == ext(107)) {
            ++closeKeys;
        } else if (text.size() == 1) {
            taken += text;
        } else if (!text.empty()) {
            ADD_FAILURE() << "unexpected key text of " << text.size() << " bytes";
        }
        // The loop ends only on an empty poll once the closer had finished and every character was
        // typed.
        if (text.empty() && finished && typed.size() == typedCount) break;
    }
    closer.join();
    EXPECT_EQ(closeKeys, closes);
    EXPECT_EQ(taken, typed);
}

// The control thread appends while the quiz's thread polls. Paced so the ring never fills, every
// key comes out once and in order; unpaced, the ring laps many times and still ends holding the
// newest keys. Run under ThreadSanitizer, this is the check that the hand-over is race-free.
TEST_F(KeysTest, RingHandOverBetweenThreadsUnderLoad) {
    constexpr int appends = 100000;
    // Codes repeat every 256 appends, so each polled text is checked against the code its position
    // predicts.
    auto code = [](int i) { return static_cast<KeyCode>(i % 256); };

    std::atomic<int> taken{0};
    std::thread paced([&] {
        for (int i = 0; i < appends; ++i) {
            while (i - taken.load() >= KEY_BUFFER_SLOTS - 1) std::this_thread::yield();
            appendKey(code(i));
        }
    });
    for (int i = 0; i < appends;) {
        const Text text = pollKey();
        if (text.empty()) continue;
        ASSERT_EQ(text, Text(1, static_cast<char>(code(i)))) << "key " << i;
        // taken is stored only after the key is checked; the appender reads it to know how far the
        // poller has got.
        taken = ++i;
    }
    paced.join();

    // The poller may take the newest key itself before it sees the appender done, so the newest
    // key is the last one out of the poll or out of the ring, whichever held it.
    std::atomic<bool> unpacedDone{false};
    std::thread unpaced([&] {
        for (int i = 0; i < appends; ++i) appendKey(code(i));
        unpacedDone = true;
    });
    Text lastPolled;
    // The poller races the appender without pacing; only the newest key's survival is checked,
    // since older keys may be overwritten as the ring laps.
    while (!unpacedDone) {
        if (Text text = pollKey(); !text.empty()) lastPolled = std::move(text);
    }
    unpaced.join();
    const std::vector<Text> rest = drainKeys();
    // After the appender ends, the ring can still hold at most KEY_BUFFER_SLOTS - 1 keys.
    EXPECT_LE(rest.size(), static_cast<size_t>(KEY_BUFFER_SLOTS - 1));
    EXPECT_EQ(rest.empty() ? lastPolled : rest.back(), Text(1, static_cast<char>(code(appends - 1))));
}

TEST_F(KeysTest, InputThatIsNotAConsoleGivesNoKeys) {
    console.typeText("a");
    EXPECT_EQ(keyAvailable(), 1);
    // Once reads from the console fail, the keys already in the ring are still handed out, but the
    // newly typed "b" never arrives.
    console.failInputReads = true;
    console.typeText("b");
    EXPECT_EQ(pollKey(), "a") << "keys already buffered stay";
    EXPECT_EQ(pollKey(), "");

    // Redirected input is no console at all: typed keys are never read, and keyAvailable reports
    // 0.
    openRedirected();
    console.typeText("xy");
    EXPECT_EQ(pollKey(), "");
    EXPECT_EQ(keyAvailable(), 0);
}

}  // namespace
