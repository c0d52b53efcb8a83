// DrawText of a 64-character line through the script binding (ours: a script loop calling DrawText
// with a font, a position table, a colour and the text) against the same number of direct
// Font::DrawText calls from C++ (ref), on a quiet Null backend. Rates are in lines.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/draw/font.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/images/image_desc.h"
#include "foundation/text/utf8_text.h"
#include "foundation/math/vector.h"
#include "game/script/script_host.h"
#include "platform/lua/script_compat.h"
#include "platform/render/null_backend.h"
#include "platform/render/render_device.h"

namespace {

constexpr int kLinesPerRun = 100;

// A device, the shared buffer, the script state and a font of 95 glyphs on one page owned by its
// script value.
struct TextBench {
    std::unique_ptr<RenderDevice> device;
    Font* font = nullptr;
    std::string text;
    int loop = 0;

    TextBench() {
        NullBackendConfig config = DefaultNullBackendConfig();
        config.trace = false;
        device = std::make_unique<RenderDevice>(std::make_unique<NullBackend>(config));
        device->Init();
        device->SetVideoMode(nullptr, device->drivers->next, 3, 1);
        renderDevice = device.get();
        sharedVertexBuffer = device->CreateVertexBuffer(kSharedVertexFormat, kSharedVertexCapacity, 36);
        utf8Text = 0;

        font = new Font();
        ImageDesc image;
        void* block = ImageCreate(image, pixelFormatA8R8G8B8, 256, 128, 1, true);
        std::memset(block, 0, static_cast<size_t>(ImageByteCount(image)));
        font->pages.Append(FontPage{device->CreateTexture(0, image, -1, 0x204), 1.0f / 256, 1.0f / 128});
        std::free(block);
        font->cellHeight = 20;
        for (int c = 32; c < 127; ++c)
            font->cells[c] = Glyph{0, static_cast<int16_t>((c - 32) % 21 * 12),
                                   static_cast<int16_t>((c - 32) / 21 * 21), static_cast<int16_t>(6 + c % 7)};
        for (int i = 0; i < 64; ++i) text += static_cast<char>(33 + (i * 7) % 94);

        InitScripting();
        lua_State* L = scriptState;
        PushScriptObject(L, font, fontTag);  // the script value owns the font from here on
        lua_setglobal(L, "f");
        lua_pushstring(L, text.c_str());
        lua_setglobal(L, "t");
        const std::string code = "pos = {x = 10.5, y = 100, z = 0}\nc = RGBA(1, 1, 1)\n";
        DoBuffer40(L, code.data(), code.size(), "=bench");
        const std::string body = "for i = 1, " + std::to_string(kLinesPerRun) + " do DrawText(f, pos, c, t) end";
        luaL_loadstring(L, body.c_str());
        loop = luaL_ref(L, LUA_REGISTRYINDEX);
        lua_settop(L, 0);
    }
    ~TextBench() {
        CloseScripting();
        renderDevice = nullptr;
        sharedVertexBuffer = 0;
    }
};

void ScriptDrawText_ours(benchmark::State& state) {
    TextBench bench;
    lua_State* L = scriptState;
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, bench.loop);
        if (lua_pcall(L, 0, 0, 0) != 0) {
            state.SkipWithError(lua_tostring(L, -1));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRun);
}

void ScriptDrawText_ref(benchmark::State& state) {
    TextBench bench;
    for (auto _ : state) {
        for (int i = 0; i < kLinesPerRun; ++i) {
            renderDevice->SetWorldMatrix(identityMatrix);
            bench.font->DrawText(Vec3{10.5f, 100.0f, 0.0f}, 0.0f, 0xFFFFFFFF, "%s", bench.text.c_str());
        }
    }
    state.SetItemsProcessed(state.iterations() * kLinesPerRun);
}

BENCHMARK(ScriptDrawText_ours)->Name("ScriptDrawText/ours");
BENCHMARK(ScriptDrawText_ref)->Name("ScriptDrawText/ref");

}  // namespace
