/*
 * Measures seconds from the first reading and builds a polled fixed-rate ticker and a frame
 * counter on that time. The timeSource and steady-clock readings keep separate origins but share
 * timeOriginTaken, so clear the flag when switching between them, or the new source is measured
 * from an origin it never set.
 */
#include "foundation/system/clock.h"

#include <chrono>

double (*timeSource)() = nullptr;
bool timeOriginTaken = false;

namespace {
std::chrono::steady_clock::time_point steadyOrigin;
double sourceOrigin = 0;
}  // namespace

double GetTimeSeconds() {
    if (timeSource) {
        double now = timeSource();
        if (!timeOriginTaken) {
            timeOriginTaken = true;
            sourceOrigin = now;
            return 0.0;
        }
        return now - sourceOrigin;
    }
    auto now = std::chrono::steady_clock::now();
    if (!timeOriginTaken) {
        timeOriginTaken = true;
        steadyOrigin = now;
        return 0.0;
    }
    return std::chrono::duration<double>(now - steadyOrigin).count();
}

void Ticker::Start(double rate_) {
    rate = rate_;
    state = rate_ == 0 ? ZeroRateOn : Running;
    ticks = 0;
    start = GetTimeSeconds();
}

bool Ticker::Tick() {
    if (state >= 5) return false;
    // A rate of zero ignores time: the calls after Start return true, false, true and so on.
    if (state == ZeroRateOn) {
        state = ZeroRateOff;
        return true;
    }
    if (state == ZeroRateOff) {
        state = ZeroRateOn;
        return false;
    }
    double elapsed = (GetTimeSeconds() - start) * rate;
    // At rate 10, 0.35 seconds make 3.5, cut to 3: three calls return true and the fourth false.
    long long due = elapsed > 0 ? static_cast<long long>(elapsed) : 0;
    if (static_cast<long long>(ticks) < due) {
        ++ticks;
        return true;
    }
    // Restarting keeps the numbers small after a long unpolled stretch.
    if (due > 1000000) Restart();
    return false;
}

void FpsCounter::Frame() {
    double now = GetTimeSeconds();
    if (now - last < 1.001) {
        ++frames;
    } else {
        fps = frames;
        frames = 0;
        last = now;
    }
}
