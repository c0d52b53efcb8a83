// Groups and buildings opened for editing their members.
#include "world/location.h"

void Location::OpenContainer(ObjectContainer*) {}  // stand-in until the editor's containers land
void Location::CloseContainer() {}
