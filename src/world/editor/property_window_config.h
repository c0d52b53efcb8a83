#pragma once
// Which sections the location property window shows: one mask for the process, chosen in developer
// mode from a small configuration file read at start-up.

#include <cstdint>

enum PropertyWindowSection : uint32_t {
    kSectionFlags = 1,
    kSectionLights = 2,
    kSectionBkg = 4,
    kSectionRain = 8,
    kSectionWater = 16,
    kSectionSky = 32,
    kSectionMusic = 64,
    kSectionGrid = 128,
    kSectionDeform = 256,
    kSectionMap = 512,
    kSectionBalance = 1024,
};

extern uint32_t propertyWindowSections;  // FLAGS, LIGHTS and BKG until the file says otherwise

// For each list "(KEYWORD value)" of the file: a value other than 0 shows the section, 0 hides it.
// Other lists are ignored; a missing file changes nothing.
void ReadPropertyWindowConfig(const char* fileName);
