// Console set-up and geometry: the standard streams' handles and input mode, set up once, and
// the screen's size and window as read from the console.
#pragma once

#include "platform/platform.h"

// The standard output (0) or input (1) stream; the first call does the handle set-up.
platform::StdStream consoleHandle(int which);

// Runs the screen set-up once (handles and the first geometry reading) and tells whether output
// goes to a console.
bool onConsole();

// Reads the screen's geometry from the console again (the screen writer does so after every
// write).
void readScreenGeometry();

// Ends the program as having done what it was asked (status 0): the console restored as at every
// ending, all output delivered, the cursor at the start of a fresh line below the text. It does
// not return.
void finishProgram();
