// Terminal input bytes through the decoder and the keyboard layer to the key texts the quiz sees.
#include <array>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/console_state.h"
#include "console/keys.h"
#include "console/keys_internal.h"
#include "platform/keyboard_layout.h"
#include "platform/terminal/decoder.h"
#include "platform/testing/memory_console.h"

namespace {

using platform::KeyEvent;
using platform::TerminalDecoder;
using Texts = std::vector<std::string>;

std::string ext(int code) { return std::string{'\xFF', static_cast<char>(code)}; }

class TerminalDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetConsoleState();
        platform::setPlatform(&console);
    }

    // Each key-down and its key-up through the keyboard layer, as the terminal keyboard queues them.
    Texts keyTexts(const std::vector<KeyEvent>& keys) {
        for (KeyEvent key : keys) {
            console.typeKey(key);
            key.keyDown = false;
            console.typeKey(key);
        }
        Texts texts;
        for (Text text = pollKey(); !text.empty(); text = pollKey()) texts.emplace_back(text.begin(), text.end());
        return texts;
    }

    Texts decode(const std::string& bytes) {
        std::vector<KeyEvent> keys;
        platform::decodeTerminalInput(decoder, bytes, keys);
        return keyTexts(keys);
    }

    Texts timeOut() {
        std::vector<KeyEvent> keys;
        platform::flushTerminalInput(decoder, keys);
        return keyTexts(keys);
    }

    platform::MemoryConsole console{80, 25, 25};
    TerminalDecoder decoder;
};

struct CompleteCase {
    std::string bytes;
    Texts texts;
};

// Input that is whole: its keys come at once, nothing is left waiting.
const std::vector<CompleteCase> COMPLETE_INPUT = {
    // Cursor keys in their CSI and SS3 forms, the numbered forms and the xterm modifiers.
    {"\x1b[A", {ext(72)}},
    {"\x1bOA", {ext(72)}},
    {"\x1b[1;5A", {ext(141)}},
    {"\x1b[1;2A", {ext(72)}},
    {"\x1b[1;3A", {ext(152)}},
    {"\x1bOa", {ext(141)}},
    {"\x1b[B\x1b[C\x1b[D", {ext(80), ext(77), ext(75)}},
    {"\x1b[H", {ext(71)}},
    {"\x1bOH", {ext(71)}},
    {"\x1b[1~", {ext(71)}},
    {"\x1b[7~", {ext(71)}},
    {"\x1b[F", {ext(79)}},
    {"\x1b[4~", {ext(79)}},
    {"\x1b[1;5H", {ext(119)}},
    {"\x1b[2~", {ext(82)}},
    {"\x1b[3~", {ext(83)}},
    {"\x1b[3;5~", {ext(147)}},
    {"\x1b[3^", {ext(147)}},
    {"\x1b[5~", {ext(73)}},
    {"\x1b[6;5~", {ext(118)}},
    {"\x1b[E", {ext(76)}},
    // Function keys: SS3, CSI with modifiers, the numbered forms and the Linux console's.
    {"\x1bOP", {ext(59)}},
    {"\x1b[11~", {ext(59)}},
    {"\x1b[[A", {ext(59)}},
    {"\x1b[1;2P", {ext(84)}},
    {"\x1b[1;5P", {ext(94)}},
    {"\x1b[1;3P", {ext(104)}},
    {"\x1b[1;7P", {ext(104)}},
    {"\x1bOS", {ext(62)}},
    {"\x1b[[E", {ext(63)}},
    {"\x1b[15~", {ext(63)}},
    {"\x1b[17~", {ext(64)}},
    {"\x1b[21~", {ext(68)}},
    {"\x1b[23~", {ext(133)}},
    {"\x1b[24~", {ext(134)}},
    {"\x1b[24;2~", {ext(136)}},
    {"\x1b[24;5~", {ext(138)}},
    {"\x1b[Z", {ext(15)}},
    // Characters, control bytes, Alt as an ESC prefix.
    {"aB1 ?~", {"a", "B", "1", " ", "?", "~"}},
    {"\x01", {"\x01"}},
    {"\x1a", {"\x1a"}},
    {"\r", {"\r"}},
    {"\n", {"\n"}},
    {"\t", {"\t"}},
    {"\x7f", {"\b"}},
    {"\b", {"\b"}},
    {"\x1bx", {ext(45)}},
    {"\x1b"
     "1",
     {ext(120)}},
    {"\x1b\r", {ext(28)}},
    {"\x1b\x7f", {ext(224)}},
    {"\x1b\x1b[A", {ext(152)}},
    {"\x1b\x1b"
     "x",
     {ext(1), "x"}},
    // The application keypad. With Alt alone a digit begins an Alt-keypad number, which a terminal
    // cannot finish; the operators are keys of their own.
    {"\x1bOp\x1bOy\x1bOM", {"0", "9", "\r"}},
    {"\x1b\x1bOv\x1bO1;3r", {}},
    {"\x1b\x1bOo\x1b\x1bOj", {ext(53), "*"}},
    // UTF-8: the code page byte, or '?' where there is none or it would be a control byte.
    {"\xc3\xa9", {"\x82"}},
    {"\xc3\xb1\xc3\x91", {"\xa4", "\xa5"}},
    {"\xe2\x96\x88", {"\xdb"}},
    {"\xc2\xa0", {"\xff"}},
    {"\x1b\xc3\xa9", {"\x82"}},
    {"\xe2\x86\x90", {"?"}},
    {"\xe2\x98\xba", {"?"}},
    {"\xe2\x8c\x82", {"?"}},
    {"\xe2\x82\xac", {"?"}},
    {"\xf0\x9f\x98\x80", {"?"}},
    // Invalid UTF-8: each unreadable stretch is one '?', the byte that cut it off counts on its own
    // (a byte 0x80 to 0x9F then as the C1 control it is).
    {"\xa0", {"?"}},
    {"\xff", {"?"}},
    {"\xc3(", {"?", "("}},
    {"\xc0\xaf", {"?", "?"}},
    {"\xe0\x80\x80", {"?"}},
    {"\xed\xa0\x80", {"?", "?"}},
    {"\xf4\xa0\xa0\xa0", {"?", "?", "?", "?"}},
    {"\xe2\x96"
     "a",
     {"?", "a"}},
    // Sequences that are no key give nothing; a control byte cuts a sequence off.
    {"\x1b[24;80R", {}},
    {"\x1b[99~", {}},
    {"\x1b[?1;2c", {}},
    {"\x1b[1;5;7A", {}},
    {"\x1b[1;99A", {}},
    {"\x1b[200~", {}},
    {"\x1bOz", {}},
    {"\x1b[[Z", {}},
    {"\x1b[1;\x01", {"\x01"}},
    {"\x1b[M !!x", {"x"}},  // a mouse report: three bytes of any value after CSI M
    {"\x1b[?1;2$yx", {"x"}},
    {"\x1b[1 qx", {"x"}},
    {"\x1b[2$x", {ext(82), "x"}},  // rxvt's Shift+Insert: '$' is its final byte
    {"\x1b[" + std::string(40, '9') + ";1 wx", {"x"}},
    // Strings (OSC, DCS, SOS, PM, APC) and their ends: ST, BEL, CAN, SUB, or another ESC.
    {"\x1b]0;evil title\x07x", {"x"}},
    {"\x1b]0;title\x1b\\x", {"x"}},
    {"\x1bP1$r0m\x1b\\x", {"x"}},
    {"\x1bXsos\x1b\\x", {"x"}},
    {"\x1b^pm\x1b\\x", {"x"}},
    {"\x1b_apc\x18x", {"x"}},
    {"\x1b]0;a\x1ax", {"x"}},
    {"\x1b]0;a\x1b[A", {ext(72)}},
    {"\x1b\x1b]0;a\x07x", {"x"}},
    {"\x1b]0;\xc3\xa9\xd7\x9c\r\x07x", {"x"}},    // UTF-8 inside, 0x9C in a character is no ST
    {"\x1b]0;a\tb\r\n\x08\x0b\x0c\x07x", {"x"}},  // BS to CR belong to a string
    // A byte no string holds ends it and counts on its own: another control, DEL, a broken byte.
    {"\x1b]0;a\x01x", {"\x01", "x"}},
    {"\x1bPq\x7fx", {"\b", "x"}},
    {"\x1b_a\x9b"
     "Ax",
     {ext(72), "x"}},
    {"\x1b]0;\xc3x", {"?", "x"}},
    // 8-bit controls, as bytes or as UTF-8: CSI, SS3, the strings and ST; the others do nothing.
    {"\x9b;2mx\x9bH\xc2\x9bZ\x8fP", {"x", ext(71), ext(15), ext(59)}},
    {"\x9d;t\x9cx\xc2\x9d;t\xc2\x9cy\x1b]0;t\x9cz", {"x", "y", "z"}},
    {"\x85\xc2\x80x\x9c", {"x"}},
    {"\x1b[A"
     "x\x1b[3~y",
     {ext(72), "x", ext(83), "y"}},
};

TEST_F(TerminalDecoderTest, WholeInputGivesItsKeysAtOnce) {
    for (const CompleteCase& c : COMPLETE_INPUT) {
        resetConsoleState();
        EXPECT_EQ(decode(c.bytes), c.texts) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(platform::awaitingMoreInput(decoder)) << testing::PrintToString(c.bytes);
    }
}

struct WaitingCase {
    Texts chunks;      // bytes as separate reads
    Texts atOnce;      // the keys before the time-out
    Texts afterPause;  // the keys the time-out releases
};

const std::vector<WaitingCase> WAITING_INPUT = {
    {{"\x1b"}, {}, {"\x1b"}},
    {{"a\x1b"}, {"a"}, {"\x1b"}},
    {{"\x1b", "[", "1;5", "A"}, {ext(141)}, {}},
    {{"\x1b", "O", "P"}, {ext(59)}, {}},
    {{"\x1b[", "[", "B"}, {ext(60)}, {}},
    {{"\x1b", "x"}, {ext(45)}, {}},
    {{"\xc3", "\xa9"}, {"\x82"}, {}},
    {{"\xf0\x9f", "\x98", "\x80"}, {"?"}, {}},
    {{"\x1b\x1b"}, {}, {ext(1)}},
    {{"\x1b["}, {}, {ext(26)}},
    {{"\x1bO"}, {}, {ext(24)}},
    {{"\x1b]"}, {}, {ext(27)}},
    {{"\x1bX"}, {}, {ext(45)}},
    {{"\x1b]0;ti", "tle\x07x"}, {"x"}, {}},
    {{"\x1b]0;title\x1b", "\\x"}, {"x"}, {}},
    {{"\x1b]0;\xd7", "\x9c\x07x"}, {"x"}, {}},
    {{"\x1b[M", " !"}, {}, {}},
    {{"\x1b[M !", "!x"}, {"x"}, {}},
    {{"\x9b"}, {}, {}},
    {{"\x1b[" + std::string(40, '1')}, {}, {}},
    {{"\x1b[1;5"}, {}, {}},
    {{"\x1b[["}, {}, {}},
    {{"\xe2\x86"}, {}, {"?"}},
    {{"x\x1b[3", "~\x1b"}, {"x", ext(83)}, {"\x1b"}},
};

TEST_F(TerminalDecoderTest, CutOffInputWaitsForTheRestOrTheTimeOut) {
    for (const WaitingCase& c : WAITING_INPUT) {
        resetConsoleState();
        Texts atOnce;
        for (const std::string& chunk : c.chunks) {
            const Texts keys = decode(chunk);
            atOnce.insert(atOnce.end(), keys.begin(), keys.end());
        }
        const std::string label = testing::PrintToString(c.chunks);
        EXPECT_EQ(atOnce, c.atOnce) << label;
        EXPECT_EQ(timeOut(), c.afterPause) << label;
        EXPECT_FALSE(platform::awaitingMoreInput(decoder)) << label;
        EXPECT_EQ(decode("x"), Texts{"x"}) << label << ": the pause ended everything before it";
    }
}

// Once a string has begun nothing of it is typed, however its bytes are cut and however long the
// pauses between them: here a time-out comes after each piece but the last. Its end, or a byte no
// string holds, lets what follows count again.
TEST_F(TerminalDecoderTest, AStringGoesOnAcrossPauses) {
    struct Case {
        Texts pieces;
        Texts keys;
    };
    const Case cases[] = {
        {{"\x1b]0;cut ac", "ross reads\x07x"}, {"x"}}, {{"\x1bP1$r", "0m\x1b\\x"}, {"x"}},
        {{"\x1b_apc", "", "\x1b\\x"}, {"x"}},          {{"\x1b^p", "m", "\x18x"}, {"x"}},
        {{"\x1b]0;\xc3", "\xa9\x07x"}, {"x"}},         // a character cut in two
        {{"\x1b]0;never ended", "abc\r"}, {}},         // Enter too is the string's
        {{"\x1b]0;title", "\x1b", "x"}, {ext(45)}},    // an ESC not of ST ends it, and begins Alt+X
        {{"\x1b]0;title", "\x7f", "x"}, {"\b", "x"}},  // Backspace is no string's byte
    };
    for (const Case& c : cases) {
        resetConsoleState();
        decoder = TerminalDecoder{};
        Texts keys;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const Texts decoded = decode(c.pieces[i]);
            keys.insert(keys.end(), decoded.begin(), decoded.end());
            if (i + 1 == c.pieces.size()) break;
            const Texts released = timeOut();
            keys.insert(keys.end(), released.begin(), released.end());
        }
        EXPECT_EQ(keys, c.keys) << testing::PrintToString(c.pieces);
    }
}

// Whatever arrives, every byte is taken in the end and little is ever held back.
TEST_F(TerminalDecoderTest, FloodsOfAnyBytesEndInKeysOrNothing) {
    std::mt19937 random(7);
    std::string noise(200000, '\0');
    for (char& byte : noise) byte = static_cast<char>(random());
    std::string sequences;
    while (sequences.size() < 100000) sequences += "\x1b[1;5A\x1b\x1b[" + std::string(random() % 20, ';');
    const std::string unendedString = "\x1b]" + std::string(100000, 'a');
    const std::vector<std::string> floods = {noise, sequences, std::string(100000, '\x1b'),
                                             "\x1b[" + std::string(100000, '1'), unendedString};
    for (const std::string& flood : floods) {
        std::vector<KeyEvent> keys;
        for (size_t pos = 0; pos < flood.size(); pos += 4096) {
            platform::decodeTerminalInput(decoder, std::string_view(flood).substr(pos, 4096), keys);
            EXPECT_LE(decoder.pending.size(), 32u);
        }
        platform::flushTerminalInput(decoder, keys);
        EXPECT_EQ(decoder.pending, "");
        EXPECT_LE(keys.size(), flood.size());
        if (flood == unendedString) {
            EXPECT_EQ(keys.size(), flood.size() - 4096) << "a string ends by 4096 bytes";
        }
    }
    std::vector<KeyEvent> escapes;
    platform::decodeTerminalInput(decoder, std::string(100000, '\x1b'), escapes);
    platform::flushTerminalInput(decoder, escapes);
    EXPECT_EQ(escapes.size(), 50000u);  // ESC ESC is Alt+Esc
}

// The decoded events are those of a PC keyboard, so that the keyboard layer's translation holds.
TEST_F(TerminalDecoderTest, EventsCarryThePcKeyboardFields) {
    struct Expected {
        std::string bytes;
        uint16_t virtualKey;
        uint16_t scanCode;
        uint8_t character;
        uint32_t controlState;
    };
    const std::vector<Expected> cases = {
        {"\x1b[A", platform::vk::Up, 72, 0, platform::key_state::Enhanced},
        {"\x1b[3;5~", platform::vk::Delete, 83, 0, platform::key_state::Enhanced | platform::key_state::LeftCtrl},
        {"\x1bOP", platform::vk::F1, 59, 0, 0},
        {"\x1b[24~", platform::vk::F1 + 11, 88, 0, 0},
        {"\x1b[Z", platform::vk::Tab, 15, 9, platform::key_state::Shift},
        {"\x1bx", 'X', 45, 'x', platform::key_state::LeftAlt},
        {"A", 'A', 30, 'A', platform::key_state::Shift},
        {"\x01", 'A', 30, 1, platform::key_state::LeftCtrl},
        {"\x7f", platform::vk::Back, 14, 8, 0},
        {"\r", platform::vk::Return, 28, 13, 0},
        {"\xc3\xa9", 0, 0, 0x82, 0},
    };
    for (const Expected& c : cases) {
        std::vector<KeyEvent> keys;
        platform::decodeTerminalInput(decoder, c.bytes, keys);
        ASSERT_EQ(keys.size(), 1u) << testing::PrintToString(c.bytes);
        EXPECT_TRUE(keys[0].keyDown);
        EXPECT_EQ(keys[0].repeatCount, 1);
        EXPECT_EQ(keys[0].virtualKey, c.virtualKey) << testing::PrintToString(c.bytes);
        EXPECT_EQ(keys[0].scanCode, c.scanCode) << testing::PrintToString(c.bytes);
        EXPECT_EQ(keys[0].character, c.character) << testing::PrintToString(c.bytes);
        EXPECT_EQ(keys[0].controlState, c.controlState) << testing::PrintToString(c.bytes);
    }
}

// The keyboard layer makes a key of every event; what gives no key on a PC keyboard, NUL (Ctrl+@)
// and Shift alone on keypad 5, gives no event at all.
TEST_F(TerminalDecoderTest, EveryEventIsAKeyOfTheKeyboardLayer) {
    using namespace std::string_literals;
    for (const std::string& bytes :
         {"\0"s, "a\0b"s, "\x1b\0"s, "\x1b[\0"s, "\x1b[1;2E"s, "\x1bO1;2E"s, "\x1b\x1b[1;2E"s}) {
        std::vector<KeyEvent> keys;
        platform::decodeTerminalInput(decoder, bytes, keys);
        platform::flushTerminalInput(decoder, keys);
        for (const KeyEvent& key : keys) EXPECT_NE(lookupKeyCode(key), NO_KEY) << testing::PrintToString(bytes);
    }
    EXPECT_EQ(decode("a\0b"s), (Texts{"a", "b"}));
    EXPECT_EQ(decode("\x1b[1;6E\x1b\x1b[1;2E"), (Texts{ext(143), ext(76)})) << "with Ctrl or Alt, Shift is outranked";
}

// Without a pause, where the reads cut the bytes changes no key: a sequence too long to be a key,
// a string and a mouse report end at the same byte whichever read brought it.
TEST_F(TerminalDecoderTest, ReadsCutAnywhereGiveTheSameKeys) {
    const std::vector<std::string> inputs = {
        "\x1b[" + std::string(40, '9') + "wx", "\x1b\x1b[1;5A\xf0\x9f\x98\x80", "\x1b[[A\x1bOP",
        "\x1b]0;\xd7\x9c\x1b\\a\x1b[M\x1b\x1b\x1bq\xc2\x9bH\x9dt\xc2\x9cz", "\x1b]" + std::string(4100, 'a')};
    // The keys of the reads, then those the pause after them releases.
    auto keysOf = [this](const Texts& reads) {
        Texts keys;
        for (const std::string& read : reads) {
            const Texts more = decode(read);
            keys.insert(keys.end(), more.begin(), more.end());
        }
        const Texts rest = timeOut();
        keys.insert(keys.end(), rest.begin(), rest.end());
        return keys;
    };
    for (const std::string& bytes : inputs) {
        const Texts whole = keysOf({bytes});
        for (size_t cut = 1; cut < bytes.size(); ++cut) {
            EXPECT_EQ(keysOf({bytes.substr(0, cut), bytes.substr(cut)}), whole)
                << testing::PrintToString(bytes) << " cut after " << cut;
        }
    }
}

}  // namespace
