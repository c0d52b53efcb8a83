#include "events/event_services_placeholder.h"

FlagSet globalFlags;

void LoadCameraMarkerModel(const char*) {}
void FreeCameraMarkerModel() {}
