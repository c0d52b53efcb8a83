#pragma once
// The one clock, fixed-rate tickers and the frames-per-second counter.

// Seconds since the program's time origin (the first call returns exactly 0.0).
double GetTimeSeconds();

// Tests replace the time source: it returns seconds on any fixed origin. Setting it (or null, for
// the steady clock) starts a new time origin at the next call.
void SetTimeSource(double (*source)());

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
