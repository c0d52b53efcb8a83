#pragma once
// The one texture of the beam kinds (SHOT, SHOT2): their "txr" names a single texture, not a frame
// series, and the effect holds one texture-manager reference on it.

struct Texture;
class ParconCursor;

class EffectTexture {
public:
    EffectTexture() = default;
    ~EffectTexture() { Release(); }
    EffectTexture(const EffectTexture&) = delete;
    EffectTexture& operator=(const EffectTexture&) = delete;

    // The cursor on a "txr" key: the name that follows (required) replaces the texture, loaded at
    // once. An empty name or one outside the data folders is refused with a log line naming the
    // file and line, and the texture stays as it was.
    void Read(ParconCursor& key);
    // Shares the other's texture, with a reference of its own.
    void CopyFrom(const EffectTexture& other);
    void Release();
    // Stage 0 gets the texture; without one the stage keeps what was bound before.
    void Bind() const;

    Texture* texture = nullptr;
};
