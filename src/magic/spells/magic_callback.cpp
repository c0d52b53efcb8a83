#include "magic/spells/magic_callback.h"

#include "magic/missiles/ground_missile_hit.h"
#include "magic/spells/magic_hit_record.h"

void MagicCallback::ReadState(ChunkReader& reader) {
    for (; !reader.AtEnd(); reader.Next()) ReadChunk(reader);
}

uint32_t MagicCallback::TagFromString(const char* text) { return MakeTag(text); }

MagicCallback* MagicCallback::CreateByType(uint32_t tag) {
    // The hit record and the ground-missile hit are the only classes; any other tag restores to
    // none and the holder goes on without a callback.
    if (tag == TagFromString("ump")) return new MagicHitRecord;
    if (tag == TagFromString("phgm")) return new GroundMissileHit;
    return nullptr;
}

MagicCallback* MagicCallback::RestoreFromSave(Chunk* list, uint32_t tag) {
    if (!list) return nullptr;
    ChunkReader reader(list);
    if (reader.AtEnd()) return nullptr;
    if (tag == 0) tag = static_cast<uint32_t>(reader.GetInt(0, false));
    MagicCallback* callback = CreateByType(tag);
    if (!callback) return nullptr;
    reader.Next();
    callback->ReadState(reader);
    return callback;
}
