// AVI movies on arbitrary bytes: opening must either fail or report a picture size and a frame rate,
// and a movie that opens must start (with its sound on a manual clock), draw a few frames on the Null
// device, refill its sound and stop cleanly, whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "foundation/draw/basic_draw.h"
#include "foundation/system/clock.h"
#include "fuzz_scene.h"
#include "platform/sound/manual_clock_backend.h"
#include "sound/movie_player.h"

namespace fuzz_movie_open {

namespace {

double now = 0;
double Now() { return now; }

struct Setup {
    FuzzScene scene;
    ManualClockBackend* clock = nullptr;
    std::unique_ptr<SoundDevice> sound;
};

Setup& Scene() {
    static Setup s = [] {
        Setup made;
        made.scene = MakeFuzzScene("movie");
        made.scene.device->SetVideoMode(nullptr, made.scene.device->drivers->next, -1, 1);
        renderDevice = made.scene.device.get();
        sharedVertexBuffer = renderDevice->CreateVertexBuffer(kSharedVertexFormat, kSharedVertexCapacity, 36);
        made.sound = CreateManualClockDevice(made.clock);
        if (!made.sound) abort();
        SetTimeSource(Now);
        return made;
    }();
    return s;
}

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    Setup& s = Scene();
    MoviePlayer player;
    if (!player.OpenMemory(data, static_cast<int32_t>(size))) return 0;
    if (player.bitmapWidth <= 0 || player.bitmapHeight <= 0 || player.rateNumerator <= 0 || player.rateDenominator <= 0)
        abort();
    if (!player.Start(nullptr, s.sound.get(), 0, 0, -1, -1, 0)) return 0;
    for (int i = 0; i < 6; ++i) {
        now += 0.5;
        s.clock->Advance(2048);
        if (!player.DrawNextFrame(nullptr)) break;
    }
    player.Stop();
    return 0;
}

}  // namespace fuzz_movie_open
