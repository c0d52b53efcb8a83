/*
 * Supplies the global manager pointer as null and creates no manager.
 */
#include "sound/sound_manager_placeholder.h"

SoundManager* soundManager = nullptr;
