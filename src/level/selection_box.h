#pragma once
// Stand-in for the editor's two-point selection box until it lands: its owner.

class Location;

class SelectionBox {
public:
    Location* owner = nullptr;
};
