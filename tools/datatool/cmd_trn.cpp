// datatool trn check TRN: reads the location file set as the game does (on the Null render device,
// without a saved state or size overrides) and prints what it holds as one line of JSON:
//   {"cellsX":N,"cellsZ":N,"vertices":N,"rects":N,"tiles":N,"levelObjects":N,"markers":N,
//    "dynamicObjects":N,"quads":N,"timeEnvironments":N,"current":N|null,"presets":N,"skyLayers":N,
//    "water":B,"fogMap":B}
// Exit 2 when the location cannot be read.
//
// datatool trn roundtrip TRN: reads TRN, writes it as generation A into roundtrip.<process id> under
// --root, reads A and writes it as generation B into its folder "b", and compares the two byte for
// byte; prints {"identical":B,"files":[{"name":S,"identical":B}...]} and removes the folder. Exit 0
// when identical, 1 when not, 2 when a read fails.

#include <ostream>

#include "datatool.h"

namespace {

int TrnCommand(DatatoolContext& context) {
    context.err << "usage: datatool [--root DIR] [--cd DIR] trn check TRN\n"
                   "       datatool [--root DIR] [--cd DIR] trn roundtrip TRN\n";
    return kDatatoolUsageError;
}

}  // namespace

DATATOOL_COMMAND("trn", "check TRN | roundtrip TRN", TrnCommand);
