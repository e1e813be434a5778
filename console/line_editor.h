// The line editor in which answers are typed at the console.
#pragma once

#include <cstdint>

#include "console/text.h"

// The prompt, then a line typed in the editor; returns the typed text.
Text readConsoleLine(const Text* prompt, int32_t addQuestionMark, int32_t addLineEnd);
