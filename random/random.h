// The process's one pseudo-random source (a Mersenne Twister filled from its seed by a linear
// congruential recurrence) and the seconds timer that seeds it.
#pragma once

#include <cstdint>

// Seconds since the origin of the platform's monotonic counter.
double timerSeconds();
// Restarts the generator from the seed; selectors 1, 2, 4 and 5 name other generators and are
// not supported here, every other value selects this one.
void seedRandom(double seed, int32_t selector);
// The next value in [0, 1); an argument of zero returns the previous value again.
double nextRandom(float argument);
