#pragma once
// The way from one location to another that an object entered (a portal or a gateway). Stand-in
// until location changes land: there are no links, so no location change happens.

#include <cstdint>

class GameObject;

class LocationLink {
public:
    // Changes the location through the link the object entered.
    static void Use(GameObject* /*object*/) {}
    // Forgets both halves of the pending link.
    void Clear() {}

    uint8_t unloadOld = 0;  // the location left is unloaded after the change
};
