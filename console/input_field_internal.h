// How an answer's fields begin, for the field reader's tests: beginInput asks the console which
// source the answer comes from; a test names it.
#pragma once

#include "console/text.h"

// The next fields come from standard input, carrying on where the last answer left it.
void beginStreamAnswer();
// The next fields come from `line`, a line as typed at the console, from its start.
void beginTypedAnswer(Text line);
