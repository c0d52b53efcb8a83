#pragma once
// Small image files written by the tests into a temporary data root, and a fixture with a Null
// render device that leaves the global texture manager empty behind it.

#include <gtest/gtest.h>

#include <string>

#include "app/textures/texture_manager.h"
#include "support/data_folder.h"
#include "foundation/image_test_util.h"
#include "foundation/files/pak_stream.h"
#include "platform/render_test_util.h"
#include "support/scoped_value.h"

inline std::string AsText(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Uncompressed true-colour TGA, top row first, every pixel the same.
inline std::string TgaFile(int width, int height, int bits = 24) {
    Bytes b = MakeTgaHeader(2, width, height, bits, (bits == 32 ? 8 : 0) | 0x20);
    for (int i = 0; i < width * height; ++i) {
        Append(b, {0x10, 0x20, 0x30});
        if (bits == 32) b.push_back(0x80);
    }
    return AsText(b);
}

inline std::string BmpFile(int width, int height) {
    std::vector<Bytes> rows(static_cast<size_t>(height), Bytes(static_cast<size_t>(width) * 3, 0x40));
    return AsText(MakeBmp(width, height, 24, rows));
}

inline std::string JpegFile(int width, int height) {
    return AsText(MakeJpeg(width, height, 1, JCS_GRAYSCALE, Bytes(static_cast<size_t>(width) * height, 90)));
}

inline std::string RdsFile(int width, int height, int levels) {
    return AsText(MakeRds(pixelFormatA8R8G8B8, width, height, levels));
}

class TextureFixture : public testing::Test {
protected:
    void SetUp() override { textureManager.device = dev.device.get(); }
    void TearDown() override {
        textureManager.Clear();
        textureManager.device = nullptr;
    }
    // Loads every queued texture of the global manager from the data root.
    void LoadPending() {
        PakStream stream;
        textureManager.LoadPending(stream, "");
    }

    DataFolder data;
    NullDevice dev;
    ScopedValue<RenderDevice*> deviceInUse{renderDevice, dev.device.get()};
};
