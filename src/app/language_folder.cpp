// The language folder ("data\local\" or "data\local\" + language + "\", lower case), chosen by
// start-up before the string tables load.
#include "foundation/localisation.h"

std::string languageFolder = "data\\local\\";
