// Window input of any shape into the keyboard and mouse: SDL events built from the bytes are converted
// and fed to a keyboard and a mouse, with frames in between.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "platform/sdl_input.h"

namespace fuzz_sdl_input {

// Each pass takes one byte modulo 8 as the action: 0 to 5 build an SDL event, 6 switches the
// keyboard's multiByteInput, and 7 runs a frame. Both devices are local, so no key or button state
// carries over between inputs.
int TestOneInput(const uint8_t* data, size_t size) {
    Keyboard keyboard;
    Mouse mouse;
    std::vector<PlatformEvent> records;
    size_t at = 0;
    // Past the end this gives 0, so an event cut short is completed with zeros. Each pass uses at
    // least one byte, so the loop ends.
    auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    while (at < size) {
        SDL_Event event{};
        switch (next() % 8) {
        case 0: {  // text: a length byte, then that many bytes
            event.type = SDL_TEXTINPUT;
            // The + 1 makes the full array size a possible length, and then no terminating zero
            // fits.
            size_t length = next() % (sizeof event.text.text + 1);
            if (length > size - at) length = size - at;
            std::memcpy(event.text.text, data + at, length);
            at += length;
            break;
        }
        case 1:
        case 2:
            // data[at - 1] is the action byte just read: 9 % 8 is 1, a key press, while 10 gives
            // 2, a release.
            event.type = (data[at - 1] % 8) == 1 ? SDL_KEYDOWN : SDL_KEYUP;
            // Eight bits and one more give scancodes from 0 to 511.
            event.key.keysym.scancode = static_cast<SDL_Scancode>(next() | (next() & 1) << 8);
            event.key.keysym.mod = static_cast<Uint16>(next() << 8 | next());
            break;
        case 3:
            event.type = SDL_MOUSEMOTION;
            // The signed byte allows both directions: 0xFF is -1 and becomes -100.
            event.motion.x = static_cast<int8_t>(next()) * 100;
            event.motion.y = static_cast<int8_t>(next()) * 100;
            event.motion.state = next();
            break;
        case 4:
            event.type = next() & 1 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.button = next();
            event.button.clicks = next();
            break;
        case 5:
            event.type = SDL_MOUSEWHEEL;
            event.wheel.y = static_cast<int8_t>(next());
            event.wheel.direction = next() & 1;
            break;
        case 6:
            keyboard.multiByteInput = next() & 1;
            // This continue belongs to the while loop, so no event is converted.
            continue;
        default:
            keyboard.Update();
            mouse.Update();
            keyboard.FirstPressed(true);
            keyboard.TypedChar(next());
            mouse.IsDown(0);
            continue;
        }
        // Emptied for each event so that earlier records are not delivered twice.
        records.clear();
        ConvertSdlInputEvent(event, records);
        for (const PlatformEvent& record : records) {
            keyboard.OnMessage(record);
            mouse.OnMessage(record);
        }
    }
    return 0;
}

}  // namespace fuzz_sdl_input
