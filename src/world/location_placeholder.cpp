#include "world/location_placeholder.h"

#include "app/background.h"

void Location::OnViewMarginsChanged() {
    redraw = 1;
    viewVisible = background.viewVisible;
}
