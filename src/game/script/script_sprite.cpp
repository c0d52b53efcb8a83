// Sprites for scripts: CreateSprite, SprLoad, SprNumFrames, SprWidth, SprHeight and
// SprSetCurrentFrame.

#include <memory>

#include "app/draw/sprite.h"
#include "foundation/draw/texture_ref.h"
#include "game/script/script_drawing.h"
#include "game/script/script_host.h"
#include "platform/lua/script_compat.h"
#include "platform/render/render_device.h"

namespace {

Sprite* CheckSprite(lua_State* L, int index, const char* function) {
    return static_cast<Sprite*>(CheckScriptObject(L, index, spriteTag, function));
}

// A frame index truncated towards zero; -1 for anything that cannot be a frame.
int32_t FrameIndex(double value) {
    return value > -1 && value < 2147483647.0 ? static_cast<int32_t>(value) : -1;
}

int32_t OptionalFrame(lua_State* L, int index) { return lua_isnumber(L, index) ? FrameIndex(lua_tonumber(L, index)) : 0; }

// The frame's texture, or null for an index outside the frames (scripts pass any number).
const Texture* FrameTexture(const Sprite& sprite, int32_t index) {
    if (index < 0 || index >= sprite.frames.count) return nullptr;
    return sprite.frames[index];
}

int CreateSprite(lua_State* L) {
    bool named = !lua_isnoneornil(L, 1);
    if (named && lua_type(L, 1) != LUA_TSTRING) ScriptArgError(L, "CreateSprite", 1);
    std::unique_ptr<Sprite, void (*)(Sprite*)> sprite(new Sprite(), [](Sprite* s) { s->Release(); });
    if (named) sprite->Load(lua_tostring(L, 1));
    PushScriptObject(L, sprite.get(), spriteTag);  // the box holds the sprite's first reference
    sprite.release();
    return 1;
}

int SprLoad(lua_State* L) {
    Sprite* sprite = CheckSprite(L, 1, "SprLoad");
    if (lua_type(L, 2) != LUA_TSTRING) ScriptArgError(L, "SprLoad", 2);
    sprite->Load(lua_tostring(L, 2));
    return 0;
}

int SprNumFrames(lua_State* L) {
    lua_pushnumber(L, CheckSprite(L, 1, "SprNumFrames")->frames.count);
    return 1;
}

int SprWidth(lua_State* L) {
    const Texture* texture = FrameTexture(*CheckSprite(L, 1, "SprWidth"), OptionalFrame(L, 2));
    lua_pushnumber(L, texture ? texture->width : 0);
    return 1;
}

int SprHeight(lua_State* L) {
    const Texture* texture = FrameTexture(*CheckSprite(L, 1, "SprHeight"), OptionalFrame(L, 2));
    lua_pushnumber(L, texture ? texture->height : 0);
    return 1;
}

// With no arguments, or a frame outside the sprite, stage 0 is left without a texture.
int SprSetCurrentFrame(lua_State* L) {
    int count = lua_gettop(L);
    if (count == 0) {
        if (renderDevice) renderDevice->SetTexture(0, 0);
        return 0;
    }
    Sprite* sprite = CheckSprite(L, 1, "SprSetCurrentFrame");
    double index = ScriptCheckNumber(L, "SprSetCurrentFrame", 2, count);
    sprite->BindFrame(FrameIndex(index));
    return 0;
}

void ReleaseSprite(void* object) { static_cast<Sprite*>(object)->Release(); }

}  // namespace

void RegisterSpriteScriptFunctions(lua_State* L) {
    REGISTER_SCRIPT_FUNCTION(L, "CreateSprite", CreateSprite);
    SetScriptTagRelease(spriteTag, ReleaseSprite);
    REGISTER_SCRIPT_FUNCTION(L, "SprLoad", SprLoad);
    REGISTER_SCRIPT_FUNCTION(L, "SprNumFrames", SprNumFrames);
    REGISTER_SCRIPT_FUNCTION(L, "SprWidth", SprWidth);
    REGISTER_SCRIPT_FUNCTION(L, "SprHeight", SprHeight);
    REGISTER_SCRIPT_FUNCTION(L, "SprSetCurrentFrame", SprSetCurrentFrame);
}
