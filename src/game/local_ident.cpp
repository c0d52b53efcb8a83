// The variant ident of localisation keys, set by the script function SetIdent (at most 9
// characters). Empty until a script sets it.
#include "foundation/localisation.h"

std::string localIdent;
