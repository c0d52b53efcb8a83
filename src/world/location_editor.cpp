// The terrain editor's frame step: input, objects, the box selector and the tool keys.
#include "world/location.h"

void Location::UpdateEditor() {
    if (!editMode) return;  // stand-in: the editor's step lands with the editor
}
