#pragma once
// The demo's people: events of the villagers the hero meets (demo_people_events.cpp).

class BehaviourManager;
class Location;

// The smith hails the hero who comes up to him: two lines above his head, each voiced from the
// configuration's headSpeaksDir, the second once the first has been heard out. True when every
// event function is registered; a location without the smith gets nothing.
bool AddSmithHail(Location& location, BehaviourManager& manager);
