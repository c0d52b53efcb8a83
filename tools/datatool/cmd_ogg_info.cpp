// datatool ogg-info PATH: opens an Ogg Vorbis file (a game path) the way the music and speech streams
// do and prints its format and length on one line:
//   {"channels":C,"rate":R,"samples":N,"seconds":X}
// C and R are the first link's; N is the samples per channel and X the seconds of the whole file.
// Exit 2 when the file is missing or not Ogg Vorbis.

#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "sound/ogg_decoder.h"

namespace {

constexpr int kNotAnOggFile = 2;

int OggInfo(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool ogg-info PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[0];
    OggDecoder decoder;
    switch (decoder.Open(path.c_str())) {
    case OggDecoder::kOpened:
        break;
    case OggDecoder::kMissing:
        context.err << "datatool ogg-info: cannot open \"" << path << "\"\n";
        return kNotAnOggFile;
    default:
        context.err << "datatool ogg-info: \"" << path << "\" is not an Ogg Vorbis file\n";
        return kNotAnOggFile;
    }
    std::string line = "{\"channels\":" + std::to_string(decoder.channels) + ",\"rate\":" + std::to_string(decoder.rate) +
                       ",\"samples\":" + std::to_string(decoder.TotalSamples()) + ",\"seconds\":";
    AppendJsonFloat(line, decoder.TotalSeconds());
    context.out << line << "}\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("ogg-info", "PATH", OggInfo);
