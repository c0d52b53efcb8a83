#pragma once
// Stand-in for the scripts' snowfall until the environment lands: the operations scripts drive,
// each appended to snowCalls so that callers can be checked. No flake falls.

#include <string>
#include <vector>

// Every call as text: "Name(argument, ...)", numbers as %.7g. Cleared by tests.
extern std::vector<std::string> snowCalls;

class Snow {
public:
    // Takes the flake texture and sets the defaults.
    void Init();
    // Gives the flake texture back.
    void Release();
    void Start(float frequency, float height, float ground, float speedMin, float speedMax, float size);
    void Update();
    void Render();

    float frequency = 1.0f;  // flakes per second of game time
    float height = 0.0f, ground = 0.0f, speedMin = 0.0f, speedMax = 0.0f;
    float size = 0.5f;
};
