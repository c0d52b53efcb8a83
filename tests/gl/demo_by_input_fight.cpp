// Steps 8 .. 10 of the demo played by mouse and keys: the guardian, a spell, the first fight.

#include <gtest/gtest.h>

#include "gl/demo_by_input.h"

namespace demo_by_input {

// 8. The guardian: the HUD's helper buttons send it away and call it back; a weapon switch shows the
// wielded weapon, and hovering it shows its description.
void SendAwayAndCallTheGuardian(InputDriver&) {}

// 9. Magic: a spell chosen in the magic book is cast with the right button on an enemy; the mana falls.
void CastASpell(InputDriver&) {}

// 10. A fight: the first enemy fought to its death by clicks alone; a kit drunk from the life bar.
void FightTheFirstEnemy(InputDriver&) {}

}  // namespace demo_by_input
