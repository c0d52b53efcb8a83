#pragma once
// The hero's place on the navigation map, where the cursor's quad search and a path spell's route
// begin.

class GameObject;
struct NavQuad;

// The quad the hero's movement state records: the one its walker stands on (nothing else records it
// in play), else its current cell; none for a hero that is no actor.
NavQuad* HeroMovementQuad(GameObject* hero);
