// datatool avi-info PATH: opens an AVI movie (a game path) the way the movie player does and prints
// its format on one line:
//   {"width":W,"height":H,"frames":N,"frameRate":[P,Q],"audio":{"channels":C,"rate":R,"bits":B,"blockAlign":A}|null}
// W x H is the picture size, N the video frames of the file's index, P/Q the frames per second in
// lowest terms, and the audio the sound track's format (bits filled in when the file gives 0), or
// null without a track. Exit 2 when the player cannot open the file.

#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "sound/movie_player.h"

namespace {

constexpr int kNotAMovie = 2;

int AviInfo(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool avi-info PATH\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& path = context.args[0];
    MoviePlayer player;
    if (!player.Open(path.c_str())) {
        context.err << "datatool avi-info: \"" << path << "\" " << player.error << "\n";
        return kNotAMovie;
    }
    std::string line = "{\"width\":" + std::to_string(player.bitmapWidth) + ",\"height\":" + std::to_string(player.bitmapHeight) +
                       ",\"frames\":" + std::to_string(player.videoLength) + ",\"frameRate\":[" +
                       std::to_string(player.rateNumerator) + "," + std::to_string(player.rateDenominator) + "],\"audio\":";
    if (player.audioStream < 0) {
        line += "null";
    } else {
        const WaveFormat& f = player.audioFormat;
        line += "{\"channels\":" + std::to_string(f.channels) + ",\"rate\":" + std::to_string(f.samplesPerSecond) +
                ",\"bits\":" + std::to_string(f.bitsPerSample) + ",\"blockAlign\":" + std::to_string(f.blockAlign) + "}";
    }
    context.out << line << "}\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("avi-info", "PATH", AviInfo);
