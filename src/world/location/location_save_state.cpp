// The location's list in a saved game: what changes during play, written in a fixed order and
// applied by tag, so that lists from older or newer versions still load.

#include "events/behaviour/behaviour_manager.h"
#include "events/fields/field_effect_manager.h"
#include "events/fields/missile_generator_list.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/formats/saved_values.h"
#include "fx/core/effect_list.h"
#include "level/dynamic_object_manager.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "sound/sound3d.h"
#include "world/location/location.h"
#include "world/sky/time_environment_table.h"

namespace {

// The element when it is a list; readers given anything else (a damaged save) get nothing.
Chunk* ListOf(const ChunkReader& reader) {
    Chunk* element = reader.Current();
    return element && element->type == 'L' ? element : nullptr;
}

}  // namespace

void Location::WriteSaveState(ChunkWriter& writer) {
    writer.AddString("file", filePath ? filePath : "");
    writer.AddUInt("updN", static_cast<uint32_t>(frameNumber));
    writer.AddInt("actC", visitCount);
    writer.BeginList("cam", 0);
    camera.SaveState(writer);
    writer.EndList();
    writer.AddInt("mExp", experienceBasis);
    timeEnvironments->WriteSave(writer);
    writer.BeginList("evMg", 0);
    behaviours->WriteSave(writer);
    writer.EndList();
    writer.BeginList("stat", 0);
    levelObjects->SaveObjectStates(writer);
    writer.EndList();
    writer.BeginList("dyn", 0);
    dynamicObjects->WriteSaveChunk(writer);
    writer.EndList();
    effects->WriteSave(writer, "fxs");
    damageFields->WriteSave(writer, "damF");
    missileGenerators->WriteSave(writer, "misG");
    WriteFogState(writer, "map");
}

void Location::ReadSaveState(ChunkReader& reader) {
    if (!reader.AtEnd() && reader.tag == MakeTag("file")) reader.Next();
    // The same list applied again without a frame in between would restore what is already there.
    if (!reader.AtEnd() && reader.tag == MakeTag("updN")) {
        const int32_t stamp = static_cast<int32_t>(reader.GetUInt(0, false));
        if (stamp == frameNumber) return;
        // The count goes up a frame at a time from here on.
        frameNumber = SavedIntAt(reader, 0, 0, 0, kLargestSavedCount);
        reader.Next();
    }

    loading = 1;
    // Sounds that objects start while reading belong to this location, current or not.
    LocationSounds* previousLoadingSounds = sound3D.loadingSounds;
    sound3D.loadingSounds = &sounds;

    cutsceneBlend = 0.0f;
    aiHoldState = 0;
    experienceBasis = 0;

    behaviours->ResetQueues();
    damageFields->DestroyWrapper();
    missileGenerators->DestroyWrapper();
    // Zones stop their effects as they end, so they go before the loose effects are freed.
    navigationMap->ClearZones();
    effects->RemoveUnowned();
    UnlockPathControls(true);

    for (; !reader.AtEnd(); reader.Next()) {
        const uint32_t tag = reader.tag;
        if (tag == MakeTag("misG")) missileGenerators->ReadSave(ListOf(reader));
        else if (tag == MakeTag("time")) timeEnvironments->ReadSave(*reader.Current());
        else if (tag == MakeTag("evMg")) behaviours->ReadSave(ListOf(reader));
        else if (tag == MakeTag("mExp")) experienceBasis = SavedIntAt(reader, 0, 0, 0, kLargestSavedCount);
        else if (tag == MakeTag("stat")) levelObjects->LoadObjectStates(ListOf(reader));
        else if (tag == MakeTag("damF")) damageFields->ReadSave(ListOf(reader));
        else if (tag == MakeTag("fxs")) effects->ReadSave(ListOf(reader));
        else if (tag == MakeTag("actC")) visitCount = SavedIntAt(reader, 0, visitCount, 0, kLargestSavedCount);
        else if (tag == MakeTag("map")) ReadFogState(reader);
        else if (tag == MakeTag("cam")) camera.LoadState(ListOf(reader));
        else if (tag == MakeTag("dyn")) {
            if (Chunk* list = ListOf(reader)) dynamicObjects->ReadSaveChunk(list);
        }
    }

    RefreshPathControls(true);
    sound3D.loadingSounds = previousLoadingSounds;
    loading = 0;
}
