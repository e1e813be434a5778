// The random source's state, and the hooks through which its tests look at it and start afresh.
// The program draws through random.h.
#pragma once

#include <array>
#include <cstdint>

constexpr int RANDOM_STATE_WORDS = 624;

struct RandomGenerator {
    std::array<uint32_t, RANDOM_STATE_WORDS> words{};
    uint32_t nextIndex = RANDOM_STATE_WORDS;  // 624: the next draw regenerates the state first
    double lastValue = 0.0;
    bool seeded = false;
};

enum class TimerSource { Undecided, TickCounter, PerformanceCounter };

struct TimerState {
    TimerSource source = TimerSource::Undecided;
    double secondsPerCount = 0.0;
};

struct RandomState {
    RandomGenerator generator;
    TimerState timer;
};

RandomState& randomState();
// Drops the generator and the timer's choice of counter, as at process start.
void resetRandomState();
