// Saved state of a dynamic object. Until it lands in full the object keeps the chunks the level
// and GUI code already rely on: the definition first, then id, position, heading and the off flag.

#include "characters/dynamic_object.h"

#include "foundation/chunk.h"
#include "foundation/chunk_reader.h"
#include "foundation/chunk_writer.h"

void DynamicObject::SaveState(ChunkWriter& writer) {
    writer.AddString("file", definitionPath.c_str());
    writer.AddInt("id", id);
    writer.AddVec3("pos", &position.x);
    writer.AddFloat("ang", yaw);
    writer.AddByte("off", disabled);
}

void DynamicObject::LoadState(ChunkReader& reader) {
    for (; !reader.AtEnd(); reader.Next()) LoadStateChunk(reader);
}

bool DynamicObject::LoadStateChunk(ChunkReader& reader) {
    if (reader.tag == MakeTag("id")) {
        fileId = reader.GetInt(0, false);
    } else if (reader.tag == MakeTag("pos")) {
        const float* p = reader.GetVec3(false);
        SetPosition(Vec3{p[0], p[1], p[2]});
    } else if (reader.tag == MakeTag("ang")) {
        SetYaw(reader.GetFloat(0.0f, false));
    } else if (reader.tag == MakeTag("off")) {
        disabled = reader.GetInt(0, false) != 0 ? 1 : 0;
    } else {
        return false;
    }
    return true;
}

void DynamicObject::AfterLoad() {}
