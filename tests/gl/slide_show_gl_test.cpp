// The program on the demo data plays the introduction slide show that a script starts, and a
// screenshot taken during the first slide's fade-in shows the picture darkened by the overlay.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/program_entry.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/exception.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "platform/path_resolver.h"
#include "support/temp_folder.h"

namespace {
namespace slide_show_gl {

// An environment variable set for one scope and put back (or removed) after it.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name_, const std::string& value) : name(name_) {
        if (const char* old = std::getenv(name)) previous = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (previous) setenv(name, previous->c_str(), 1);
        else unsetenv(name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* name;
    std::optional<std::string> previous;
};

// The brightest colour channel of the TGA's pixels, or -1 when it cannot be read.
int BrightestChannel(const std::filesystem::path& file) {
    FileStream stream;
    if (stream.Open(file.c_str(), 'r') != 0) return -1;
    ImageDesc image;
    std::vector<uint8_t> pixels(static_cast<size_t>(std::max<int64_t>(ReadTga(stream, image, nullptr), 0)));
    if (pixels.empty() || ReadTga(stream, image, pixels.data()) <= 0) return -1;
    const int bytes = image.format.BytesPerPixel();
    int brightest = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint32_t value = 0;
            std::memcpy(&value, image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch + x * bytes,
                        static_cast<size_t>(std::min(bytes, 4)));
            for (int channel = 0; channel < 3; ++channel)
                brightest = std::max(brightest, static_cast<int>((value >> (8 * channel)) & 0xFF));
        }
    return brightest;
}

TEST(SlideShowGlTest, ScriptStartedShowFadesTheFirstPictureIn) {
    const TempFolder user("veltor_gl_slides_user");
    const TempFolder config("veltor_gl_slides_config");
    // The other tests of the program keep their own folders: these are put back afterwards.
    const ScopedEnvironment dataDir("VELTOR_DATA_DIR", user.path.string());
    const ScopedEnvironment configDir("VELTOR_CONFIG_DIR", config.path.string());
    SetDataRoot(std::string(VELTOR_TEST_DATA_DIR) + "/../..");
    ClearPathCache();
    const char* args[] = {"veltor", "-window", "-size", "320", "240", "-luamain", "tests\\data\\app\\slide_show_main.lua"};
    InitCommandLine(7, args);
    quitState = 0;
    exitMessage[0] = 0;
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    EXPECT_EQ(WinMain(), 0);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    EXPECT_STREQ(exitMessage, "");
    quitState = 0;

    std::filesystem::path shot;
    for (const auto& entry : std::filesystem::directory_iterator(user.path))
        if (entry.path().extension() == ".tga") shot = entry.path();
    ASSERT_FALSE(shot.empty()) << "no screenshot was written";
    // The dawn's sun is white; under the fade-in's black overlay nothing reaches full brightness, and
    // the picture already shows through.
    const int brightest = BrightestChannel(shot);
    EXPECT_GT(brightest, 20);
    EXPECT_LT(brightest, 235);
}

}  // namespace slide_show_gl
}  // namespace
