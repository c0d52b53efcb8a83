// datatool cat PATH: the bytes of a file as the game reads it (plain file or archive member).

#include <ostream>
#include <vector>

#include "data_roots.h"
#include "datatool.h"
#include "foundation/files/pak_stream.h"

namespace {

// Copies one file to the output in blocks, with the data roots applied before it is opened.
int Cat(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool cat PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[0];
    PakStream stream;
    if (stream.Open(path.c_str(), 'r') != 0) {
        context.err << "datatool cat: cannot open \"" << path << "\"\n";
        return 1;
    }
    std::vector<char> buffer(65536);
    // The size taken at the start sets how much is copied: 150000 bytes go out as 65536, 65536 and
    // 18928. A size of 0 skips the loop and still returns 0.
    for (int32_t left = stream.Size(); left > 0;) {
        int32_t n = left < static_cast<int32_t>(buffer.size()) ? left : static_cast<int32_t>(buffer.size());
        stream.Read(buffer.data(), n);
        // Checked before the write, so a failed block is not printed, though earlier ones may be.
        if (stream.status != 0) {
            context.err << "datatool cat: read error in \"" << path << "\"\n";
            return 1;
        }
        context.out.write(buffer.data(), n);
        left -= n;
    }
    context.out.flush();
    return 0;
}

}  // namespace

DATATOOL_COMMAND("cat", "PATH", Cat);
