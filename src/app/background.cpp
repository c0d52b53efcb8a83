/*
 * Sets gamma at once: zero speeds leave no fade running, and changed requests a rebuild.
 */
#include "app/background.h"

Background background;

void Background::SetGammaLevels(float value0, float value1) {
    gamma.current[0] = gamma.target[0] = value0;
    gamma.current[1] = gamma.target[1] = value1;
    gamma.speed[0] = gamma.speed[1] = 0.0f;
    gamma.changed = 1;
}
