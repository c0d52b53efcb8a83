// datatool wav-info NAME: opens a sound the way a sample channel does (NAME beginning with "data" is
// a game path, any other lies in data\sounds\) and prints its header on one line:
//   {"format":F,"channels":C,"rate":R,"bits":B,"blockAlign":A,"dataBytes":D,"riffSize":S,"seconds":X}
// D counts the data bytes present in the file, S is the RIFF size as stored, X = D / (R x A), or
// null when R x A is 0. Exit 2 when the file cannot be opened as a WAV file.

#include <ostream>
#include <string>

#include "data_roots.h"
#include "datatool.h"
#include "sound/wave_file.h"

namespace {

constexpr int kNotAWaveFile = 2;

int WavInfo(DatatoolContext& context) {
    if (context.args.size() != 1) {
        context.err << "usage: datatool wav-info NAME\n";
        return kDatatoolUsageError;
    }
    ApplyDataRoots(context);
    const std::string& name = context.args[0];
    WaveFile wave;
    if (wave.Open(name.c_str()) != 0) {
        context.err << "datatool wav-info: cannot open \"" << WaveFile::PathOf(name.c_str()) << "\" as a WAV file\n";
        return kNotAWaveFile;
    }
    const WaveFormat& f = wave.format;
    std::string line = "{\"format\":" + std::to_string(f.formatTag) + ",\"channels\":" + std::to_string(f.channels) +
                       ",\"rate\":" + std::to_string(f.samplesPerSecond) + ",\"bits\":" + std::to_string(f.bitsPerSample) +
                       ",\"blockAlign\":" + std::to_string(f.blockAlign) + ",\"dataBytes\":" + std::to_string(wave.dataSize) +
                       ",\"riffSize\":" + std::to_string(wave.riffSize) + ",\"seconds\":";
    const double bytesPerSecond = static_cast<double>(f.samplesPerSecond) * f.blockAlign;
    if (bytesPerSecond == 0) {
        line += "null";
    } else {
        AppendJsonFloat(line, wave.dataSize / bytesPerSecond);
    }
    context.out << line << "}\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("wav-info", "NAME", WavInfo);
