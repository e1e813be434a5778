// Every byte the program sends a terminal besides the glyphs of its text: a few C0 controls and
// the control sequences below, by their names in ECMA-48 and DEC's manuals. Nothing else is ever
// sent: no colours, no modes, no queries, so no terminal has anything to answer.
//
//   BEL                        the bell: the console's tone
//   BS                         cursor one column left
//   CR                         cursor to the row's first column
//   LF                         cursor one row down; on the scroll region's last row the region
//                              scrolls up, and on the screen's last row the top row goes to the
//                              terminal's scroll-back. The driver's ONLCR, if on, sends it as CR LF.
//   CUP      ESC [ r ; c H     cursor to row r, column c (1-based); ESC [ H: the top-left cell
//   CUF      ESC [ n C         cursor n columns right; ESC [ C: one
//   CHA      ESC [ n G         cursor to column n
//   EL       ESC [ K           erase from the cursor to the end of its row
//   ED       ESC [ J           erase from the cursor to the end of the screen
//   DCH      ESC [ P           delete the cell at the cursor: the rest of the row moves one column
//                              left and its last column is blanked
//   DECSTBM  ESC [ t ; b r     scroll region rows t to b; ESC [ r: the whole screen. Either homes
//                              the cursor.
//   DECTCEM  ESC [ ? 25 h / l  show / hide the cursor
//
// Who sends them: the renderer (renderer.cpp) all of them but BEL as it draws, the terminal
// screen (screen.cpp) BEL; the POSIX standard streams the CR and LF of plain output, and the
// POSIX platform BEL where it draws no screen; the restore at an ending
// (platform/posix/terminal_modes) DECSTBM, CUP, CR LF and DECTCEM.
#pragma once

#include <array>
#include <string_view>

namespace platform::sequences {

constexpr char BEL = '\a';
constexpr char BS = '\b';
constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr std::string_view CR_LF = "\r\n";

constexpr std::string_view CUP_HOME = "\x1b[H";
constexpr std::string_view CUF_ONE = "\x1b[C";
constexpr std::string_view EL = "\x1b[K";
constexpr std::string_view ED = "\x1b[J";
constexpr std::string_view DCH = "\x1b[P";
constexpr std::string_view DECSTBM_RESET = "\x1b[r";
constexpr std::string_view DECTCEM_SHOW = "\x1b[?25h";
constexpr std::string_view DECTCEM_HIDE = "\x1b[?25l";

// The sequences with numbers go to any text that has append(std::string_view), without
// allocating: the restore builds its bytes inside a signal handler.

constexpr std::string_view CSI = "\x1b[";

// A number of 0 or more in decimal.
template <typename Out>
void appendDecimal(Out& out, int n) {
    std::array<char, 12> digits{};
    size_t first = digits.size();
    do {
        digits[--first] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    out.append(std::string_view(&digits[first], digits.size() - first));
}

template <typename Out>
void appendCsi(Out& out, int n, char final) {
    out.append(CSI);
    appendDecimal(out, n);
    out.append(std::string_view(&final, 1));
}

template <typename Out>
void appendCsi(Out& out, int first, int second, char final) {
    out.append(CSI);
    appendDecimal(out, first);
    out.append(";");
    appendDecimal(out, second);
    out.append(std::string_view(&final, 1));
}

// CUP: row and column 1-based.
template <typename Out>
void appendCup(Out& out, int row, int column) {
    appendCsi(out, row, column, 'H');
}

// CUF: n columns right.
template <typename Out>
void appendCuf(Out& out, int n) {
    appendCsi(out, n, 'C');
}

// CHA: column 1-based.
template <typename Out>
void appendCha(Out& out, int column) {
    appendCsi(out, column, 'G');
}

// DECSTBM: rows top to bottom, 1-based.
template <typename Out>
void appendDecstbm(Out& out, int top, int bottom) {
    appendCsi(out, top, bottom, 'r');
}

}  // namespace platform::sequences
