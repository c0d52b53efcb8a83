/*
 * Frees an anchor once its pointee and last reference are gone.
 */
#include "foundation/containers/weak_ref.h"

void Referable::FreeAnchor(Anchor* a) { delete a; }
