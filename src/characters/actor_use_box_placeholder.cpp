// Stand-in for the walk to an active box: the box is used at once, without the walk.

#include "characters/actor.h"
#include "events/active_box.h"

void Actor::UseActiveBox(ActiveBox* box) {
    if (!box || IsDead()) return;
    box->Activate(this);
}
