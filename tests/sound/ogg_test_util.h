#pragma once
// Ogg Vorbis files for tests, encoded by the demo content's writer, and the page surgery that makes
// damaged ones.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "ogg_writer.h"
#include "sound/ogg_decoder.h"
#include "support/data_folder.h"

// frames of a tone whose pitch differs per channel, so that no stretch of it is silent or repeats.
inline std::string OggTone(int channels, int rate, int frames, int serial = 1) {
    std::vector<float> samples;
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<float>(0.4 * std::sin(2 * 3.14159265358979 * (300.0 + 70.0 * c) * i / rate) +
                                                 0.1 * std::sin(2 * 3.14159265358979 * 1130.0 * i / rate)));
    return EncodeOggVorbis(channels, rate, samples, 0.4f, serial);
}

// The byte ranges of an Ogg file's pages, in file order, with the samples decoded up to each page's end.
struct OggPage {
    size_t offset;
    size_t size;
    int64_t granule;
};
inline std::vector<OggPage> OggPages(const std::string& file) {
    std::vector<OggPage> pages;
    for (size_t at = 0; at + 27 <= file.size() && file.compare(at, 4, "OggS") == 0;) {
        const size_t segments = static_cast<uint8_t>(file[at + 26]);
        size_t size = 27 + segments;
        for (size_t i = 0; i < segments && at + 27 + i < file.size(); ++i) size += static_cast<uint8_t>(file[at + 27 + i]);
        int64_t granule = 0;
        for (int i = 7; i >= 0; --i) granule = granule << 8 | static_cast<uint8_t>(file[at + 6 + i]);
        pages.push_back({at, size, granule});
        at += size;
    }
    return pages;
}

// The file without its page number index.
inline std::string WithoutPage(const std::string& file, size_t index) {
    const OggPage page = OggPages(file).at(index);
    return file.substr(0, page.offset) + file.substr(page.offset + page.size);
}

// Every 16-bit sample the decoder gives for an image, from the start to the end.
inline std::vector<int16_t> DecodeAll(const std::string& file) {
    DataFolder data;
    data.Write("data\\decoded.ogg", file);
    OggDecoder decoder;
    std::vector<int16_t> out;
    if (decoder.Open("data\\decoded.ogg") != OggDecoder::kOpened) return out;
    uint8_t piece[4096];
    while (const uint32_t got = decoder.Decode(piece, sizeof piece))
        for (uint32_t i = 0; i + 1 < got; i += 2) out.push_back(static_cast<int16_t>(piece[i] | piece[i + 1] << 8));
    return out;
}
