/*
 * Turns kind words into objects and moves the top-level object lists between the level text and
 * the manager. A static table maps each word to a maker function; CreateLevelObject searches it
 * and SetLevelObjectMaker changes it at run time. Reading creates an object, gives it its
 * location, lets it read its entry and only then registers and places it. Writing emits an entry
 * for each saved, ungrouped object. Vertex colours travel in a second stream that is read in step
 * with the objects, so their order matters.
 */
#include "level/level_object_factory.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/loading_screen.h"
#include "foundation/formats/key_table.h"
#include "foundation/logging/debug_log.h"
#include "foundation/formats/parcon.h"
#include "level/building.h"
#include "level/level_object_manager.h"
#include "level/object_group.h"
#include "models/objects/dev_fx.h"
#include "models/objects/dev_markers.h"
#include "models/objects/dev_sound.h"
#include "models/objects/light_shaft.h"
#include "models/placed/placed_model.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"

namespace {
// A null maker marks a known word for which nothing can be made until SetLevelObjectMaker fills
// the row.
struct KindRow {
    const char* word;
    LevelObjectMaker maker;
};

// Gives each class a plain function of the LevelObjectMaker type, since the address of a
// constructor cannot be stored in the table.
template <class T>
LevelObject* Make() {
    return new T;
}

KindRow kinds[] = {
    {"MODEL", Make<PlacedModel>},
    {"GROUP", Make<ObjectGroup>},
    {"BUILD", Make<Building>},
    {"SHAFT", Make<LightShaft>},
    {"DEV_LIGHT", nullptr},
    {"DEV_SOUND", Make<DevSound>},
    {"DEV_FX", Make<DevFx>},
    {"DEV_POINT", Make<DevPoint>},
    {"DEV_WATER", Make<DevWater>},
    {"DEV_ACTIVE_BOX", nullptr},
    {"DEV_PATH_CONTROL", nullptr},
    {"DEV_INVIS_MODEL", Make<DevInvisModel>},
};
// The kinds of object a location's objects name.
const KeyTableRegistration kKindsRegistered("level object kind", "*.trn", [] {
    std::vector<std::string_view> words;
    for (const KindRow& row : kinds) words.push_back(row.word);
    return words;
}());

const char* FileNameOf(const Location* location) {
    return location && location->filePath ? location->filePath : "(unnamed location)";
}
}  // namespace

LevelObject* CreateListedLevelObject(ParconCursor& entry) {
    const char* kind = entry.NextString(true, nullptr);
    LevelObject* object = CreateLevelObject(kind);
    // Without a list there is no file or line to report, so the null is then returned silently.
    if (!object && entry.list)
        debugLog->Warning(entry.list->sourceFile, entry.list->line, "unknown object kind \"%s\"; the object is left out",
                          kind ? kind : "");
    return object;
}

LevelObject* CreateLevelObject(const char* kindWord) {
    if (!kindWord) return nullptr;
    for (const KindRow& row : kinds)
        if (std::strcmp(row.word, kindWord) == 0) return row.maker ? row.maker() : nullptr;
    return nullptr;
}

// Passing a null maker empties the row again, after which CreateLevelObject returns null for that
// word.
bool SetLevelObjectMaker(const char* kindWord, LevelObjectMaker maker) {
    if (!kindWord) return false;
    for (KindRow& row : kinds) {
        if (std::strcmp(row.word, kindWord) != 0) continue;
        row.maker = maker;
        return true;
    }
    return false;
}

void LogUnwrittenObject(LevelObject* object) {
    char kind[64];
    const char* word = object->GetTypeName(kind);
    debugLog->Printf("%s: %s object %d lies outside the terrain grid and is not written\n",
                     FileNameOf(object->location), word ? word : "?", object->id);
}

// --- object lists ---

void LevelObjectManager::WriteObjects(FILE* text, FILE* colours) {
    WriteObjectList(objects, text, colours);
    WriteObjectList(markers, text, colours);
}

void LevelObjectManager::WriteObjectList(const LevelObjectList& list, FILE* text, FILE* colours) {
    char kind[64];
    for (int32_t i = 0; i < list.count; ++i) {
        LevelObject* object = list[i];
        // Members of a group or building get no entry of their own in this list.
        if (!object->IsSaved() || object->GetGroupLink()) continue;
        // Sector cells serve as the test for being on the grid: PlaceInSectors files an object in
        // the leaves its box covers, so none means it lies outside. Containers are exempt.
        if (!(object->kindMask & LevelObject::kKindContainer) && object->sectorCells.count == 0) {
            LogUnwrittenObject(object);
            continue;
        }
        const char* word = object->GetTypeName(kind);
        std::fprintf(text, " (obj %s\n", word ? word : "");
        object->WriteText(text, 0);
        object->WriteVertexColours(colours);
        std::fputs(" )\n", text);
    }
}

void LevelObjectManager::ReadObjects(ParconCursor& list, Stream* colours, ProgressBar* bar, float progressEnd) {
    ParconList* all = list.list;
    // The count leaves out item 0, and the loop below starts at 1 to match.
    const int32_t entries = all ? all->Count() - 1 : 0;
    if (entries <= 0) return;
    // The rest of the bar is shared out evenly: going from 0.2 to 0.6 over 4 entries gives steps
    // of 0.1.
    const float step = bar ? (progressEnd - bar->progress) / static_cast<float>(entries) : 0.0f;
    for (int32_t i = 1; i <= entries; ++i) {
        ParconList* entry = (*all)[i].AsList();
        if (entry && entry->Name() && std::strcmp(entry->Name(), "obj") == 0) {
            ParconCursor cursor(entry);
            LevelObject* object = CreateListedLevelObject(cursor);
            if (object) {
                object->SetLocation(location);
                try {
                    object->ReadText(cursor, colours);
                } catch (...) {
                    // The object is not registered yet, so no list would ever delete it; it is
                    // destroyed here before the exception travels on.
                    DestroyReadObject(object);
                    throw;
                }
                if (object->ShouldDiscard()) {
                    // Its colour block is still read, so the next object's colours stay in step.
                    if (colours) object->ReadVertexColours(colours);
                    DestroyReadObject(object);
                    continue;
                }
                // Registration comes before the placement calls because PlaceInSectors ignores an
                // object that has no id.
                Register(object);
                object->OnTransformChanged();
                if (colours) object->ReadVertexColours(colours);
                location->AttachToNearestVertex(object);
                object->OnPlaced();
            }
        }
        if (bar) {
            bar->progress += step;
            DrawProgressBar(*bar, nullptr);
        }
    }
    // By now the whole list has been read, so a hook can find objects that came later in the file.
    // The count is read anew each turn, so objects appended by a hook are visited too.
    for (int32_t i = 0; i < objects.count; ++i) objects[i]->OnListLoaded();
    for (int32_t i = 0; i < markers.count; ++i) markers[i]->OnListLoaded();
}

// Returns the first "obj" entry whose kind can be made, already registered and placed; later
// entries stay unread. Unlike ReadObjects, it reads no vertex colours and does not attach the
// object to a terrain vertex.
LevelObject* LevelObjectManager::LoadObjectFile(const char* path) {
    if (!path || !IsSafeGamePath(path)) {
        debugLog->Printf("%s: object file refused: the path leaves the data folders\n", path ? path : "(none)");
        return nullptr;
    }
    Parcon parcon;
    if (!parcon.Load(path, false) || !parcon.root) return nullptr;
    ParconCursor root(parcon.root);
    while (root.Next()) {
        ParconList* entry = root.CurrentList();
        if (!entry || !entry->Name() || std::strcmp(entry->Name(), "obj") != 0) continue;
        ParconCursor cursor(entry);
        LevelObject* object = CreateListedLevelObject(cursor);
        if (!object) continue;
        object->SetLocation(location);
        try {
            object->ReadText(cursor, nullptr);
        } catch (...) {
            DestroyReadObject(object);
            throw;
        }
        Register(object);
        object->OnTransformChanged();
        object->OnPlaced();
        return object;
    }
    return nullptr;
}
