#pragma once
// The one clock, fixed-rate tickers and the frames-per-second counter.

// Seconds since the program's time origin (the first call returns exactly 0.0).
double GetTimeSeconds();

// What GetTimeSeconds reads: the steady clock, or a source of seconds on any fixed origin that
// tests put here (tests/support/time_source.h). The first read after timeOriginTaken was cleared is
// the new time origin.
extern double (*timeSource)();
extern bool timeOriginTaken;

class Ticker {
public:
    enum { Running = 0, ZeroRateOn = 3, ZeroRateOff = 4, Stopped = 8 };

    void Start(double rate);
    void Restart() { Start(rate); }
    // True when a tick is due; at most one tick a call, so callers catch up in a loop.
    bool Tick();

    int state = Stopped;
    unsigned ticks = 0;
    double rate = 0;
    double start = 0;
};

class FpsCounter {
public:
    void Frame();

    double last = 0;
    int frames = 0;
    int fps = 0;
};
