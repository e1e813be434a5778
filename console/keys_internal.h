// The keyboard layer's own steps, from the console's input records to the key ring; its tests,
// fuzzers and benchmarks drive them one by one. The program takes keys through keys.h.
#pragma once

#include <cstdint>

#include "console/text.h"
#include "platform/platform.h"

// Takes the console's pending input records into the key ring, as far as it has room.
void refillKeyBuffer();
// One input record's key event: a key code for the ring, or a digit of an Alt+keypad number.
void translateKeyEvent(const platform::KeyEvent& event);
// The key code of one key-down event, NO_KEY when it gives none.
KeyCode lookupKeyCode(const platform::KeyEvent& event);
void appendKey(KeyCode code);
// The console's control handler: a close request becomes Alt+F4; true when it was taken.
bool onConsoleControl(uint32_t type);
