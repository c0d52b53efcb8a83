/*
 * Holds the one definition of the shared small-font pointer, which starts null.
 */
#include "app/shell/display_mode_stand_ins.h"

Font* guiSmallFont = nullptr;
