#include "game/script_services_placeholder.h"

void RegisterScriptFunctions() {}
