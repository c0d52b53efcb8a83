/*
 * Writes each snow operation to the shared snowCalls list as text, while Init and Start also set
 * the snow's values. Calls append in the order they are made.
 */
#include "world/snow_placeholder.h"

#include <cstdio>

std::vector<std::string> snowCalls;

namespace {

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.7g", value);
    return text;
}

}  // namespace

void Snow::Init() {
    snowCalls.push_back("Init()");
    frequency = 1.0f;
    size = 0.5f;
    height = ground = speedMin = speedMax = 0.0f;
}

void Snow::Release() { snowCalls.push_back("Release()"); }

void Snow::Start(float f, float h, float g, float s0, float s1, float s) {
    snowCalls.push_back("Start(" + Number(f) + ", " + Number(h) + ", " + Number(g) + ", " + Number(s0) + ", " +
                        Number(s1) + ", " + Number(s) + ")");
    frequency = f;
    height = h;
    ground = g;
    speedMin = s0;
    speedMax = s1;
    size = s;
}

// The logged frequency is read at call time, so a direct change to the public field shows up here
// as well.
void Snow::Update() { snowCalls.push_back("Update(frequency " + Number(frequency) + ")"); }

void Snow::Render() { snowCalls.push_back("Render()"); }
