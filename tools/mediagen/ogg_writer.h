#pragma once
// Ogg Vorbis encoding for the demo content and for test and benchmark files (libvorbisenc).

#include <string>
#include <vector>

// Encodes interleaved samples (-1 .. 1, channels per frame) at rate as one Ogg Vorbis stream with the
// given serial number; quality -0.1 .. 1 as libvorbisenc's VBR quality. Empty when the encoder
// refuses the format. The same input always gives the same bytes.
std::string EncodeOggVorbis(int channels, int rate, const std::vector<float>& samples, float quality = 0.4f,
                            int serial = 1);
