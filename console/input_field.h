// Answer fields: one answer per question, typed at the console or read from standard input.
#pragma once

#include <cstdint>

#include "console/text.h"
#include "platform/platform.h"

constexpr uint32_t INPUT_FIELD_MAX = 4096;

int beginInput(const Text* prompt, int32_t addQuestionMark, int32_t addLineEnd);
int inputString(Text& target);

// false when the last answer was asked after the end of redirected input: the input never gave it.
bool answerGiven();

bool inputRedirected();
// The code page of the answers inputString takes: at a console, that of its keys' characters;
// from redirected input, UTF-8 (or code page 437 where the bytes are not UTF-8).
platform::CodePage answerCodePage();
// Reads one text field into buffer (room for limit bytes and a terminating zero).
uint32_t readInputField(uint8_t* buffer, uint32_t limit);
int nextInputByte();
void putBackInputByte(uint8_t b);

// Blocks until a byte of redirected input is waiting (it stays for the next read); false when
// the input has ended.
bool awaitInputByte();

// Waits for the user: at the console for a key, which it takes; with redirected input, which has
// no keys, for a byte of input, left for the next read. The end of redirected input ends the
// program.
void waitForKeyOrInput();
