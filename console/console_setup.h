// Console set-up and geometry: the one set-up step before the program draws or reads, and the
// screen's size and window as read from the console.
#pragma once

#include "platform/platform.h"

// Sets the console up, in this order: standard input, where it is a console, has its input
// processed (Ctrl+C a control event, not a key); then the screen's geometry is read for the first
// time, which settles for the whole run whether output goes to a console. The program calls it
// once, before anything is drawn or read.
void setUpConsole();

// Whether output goes to a console: it did at set-up, and the console still shows a window.
bool onConsole();

// Reads the screen's geometry from the console again (the screen writer does so after every
// write).
void readScreenGeometry();

// Ends the program as having done what it was asked (status 0): the console restored as at every
// ending, all output delivered, the cursor at the start of a fresh line below the text. It does
// not return.
void finishProgram();
