// The keyboard layer: console key events turned into key codes and handed out as key texts.
#pragma once

#include <cstdint>

#include "console/text.h"

constexpr KeyCode NO_KEY = -1;

// Offers the console's control events to the key layer, which turns a closing console into
// Alt+F4, a key the program reads as any other. Called once, after the console's set-up and
// before the first key is read.
void setUpKeyboard();

// The oldest pending key as a text of 1 or 2 bytes, or the empty text; never waits.
Text pollKey();
// Sleeps until a key is pending and takes it: the key text, never empty.
Text waitForKey();
// 1 when a key is pending after a refill, else 0; removes nothing.
int32_t keyAvailable();

// A key code as a key text of 1 or 2 bytes, and back.
Text keyText(KeyCode code);
KeyCode keyCodeOf(const Text& key);
