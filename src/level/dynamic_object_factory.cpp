// The dynamic-object factory (kind words, definition names, prototypes) and the two stored forms of
// a location's dynamic objects: the list file beside the location and the list in a saved game.

#include "level/dynamic_object_factory.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <unordered_set>
#include <utility>

#include "app/shell/loading_screen.h"
#include "characters/actor/actor.h"
#include "characters/objects/dynamic_object.h"
#include "foundation/formats/key_table.h"
#include "foundation/logging/missing_lookup.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/files/file_set.h"
#include "foundation/files/file_stream.h"
#include "foundation/formats/parcon.h"
#include "foundation/files/stream.h"
#include "fx/core/effect_list.h"
#include "game/session/game_session.h"
#include "level/dynamic_object_manager.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"

namespace {

DynamicObject* MakeDynamicObject() { return new DynamicObject; }

// Kind word -> constructor. The characters, items and magic add their classes at start-up; the plain
// dynamic object is known from the start, so tools that read object lists without the game's
// start-up still make it.
std::map<std::string, DynamicObjectManager::Factory>& KindTable() {
    static std::map<std::string, DynamicObjectManager::Factory> table = {{"DYNAMIC", MakeDynamicObject}};
    return table;
}

std::string UpperCaseAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

bool ByName(const DynamicObject* a, const DynamicObject* b) { return a->definitionPath < b->definitionPath; }

// The distinct group lists of the registered actors, in the order of their first member in the
// registry (by id), so that the written order is the same in every run.
std::vector<ActorGroupList*> GroupLists(const std::vector<DynamicObject*>& objects, bool withDefinitionOnly) {
    std::vector<ActorGroupList*> lists;
    std::unordered_set<ActorGroupList*> seen;
    for (DynamicObject* object : objects) {
        if (withDefinitionOnly && object->definitionPath.empty()) continue;
        Actor* actor = AsActor(object);
        if (actor && actor->groupList && seen.insert(actor->groupList).second) lists.push_back(actor->groupList);
    }
    return lists;
}

const char* SourceOf(const ParconList* list) { return list && list->sourceFile ? list->sourceFile : "(text)"; }

// The entries of a location's list of dynamic objects.
constexpr auto kDynamicListKeys = MakeKeyTable("dynamic object list", "*.dyn", "obj", "active", "gr");
const KeyTableRegistration kDynamicListKeysRegistered(kDynamicListKeys);

}  // namespace

// --- prototypes ---

bool PrototypeCache::clearing = false;

std::vector<DynamicObject*>& PrototypeCache::List() {
    // Never destroyed: objects held by other statics (the item generator's prototypes) release their
    // prototypes here during the program's exit, after a static list would already be gone.
    static auto* list = new std::vector<DynamicObject*>;
    return *list;
}

DynamicObject* PrototypeCache::CloneByName(const std::string& name) {
    std::vector<DynamicObject*>& list = List();
    auto at = std::lower_bound(list.begin(), list.end(), name,
                               [](const DynamicObject* p, const std::string& key) { return p->definitionPath < key; });
    if (at == list.end() || (*at)->definitionPath != name) return nullptr;
    DynamicObject* prototype = *at;
    auto* clone = dynamic_cast<DynamicObject*>(prototype->Clone());
    if (!clone) return nullptr;
    if (clone->prototype != prototype) {
        Release(clone->prototype);
        clone->prototype = prototype;
        ++prototype->prototypeUsers;
    }
    return clone;
}

void PrototypeCache::Add(DynamicObject* object) {
    auto* prototype = dynamic_cast<DynamicObject*>(object->Clone());
    if (!prototype) return;
    Release(prototype->prototype);
    prototype->prototype = nullptr;
    prototype->prototypeUsers = 1;
    prototype->keptByOwner = 1;  // the cache deletes it
    std::vector<DynamicObject*>& list = List();
    list.insert(std::upper_bound(list.begin(), list.end(), prototype, ByName), prototype);
    object->prototype = prototype;
}

void PrototypeCache::Release(DynamicObject* prototype) {
    if (!prototype || clearing) return;
    std::vector<DynamicObject*>& list = List();
    // Compared by address only: a link that outlived ClearAll must not be read.
    auto at = std::find(list.begin(), list.end(), prototype);
    if (at == list.end()) return;
    if (--prototype->prototypeUsers >= 1) return;
    list.erase(at);
    delete prototype;
}

void PrototypeCache::ClearAll() {
    clearing = true;
    std::vector<DynamicObject*> all;
    all.swap(List());
    for (DynamicObject* prototype : all) delete prototype;
    clearing = false;
}

// --- factory ---

void DynamicObjectManager::RegisterKind(const char* kindWord, Factory factory) {
    if (kindWord && factory) KindTable()[kindWord] = factory;
}

DynamicObject* DynamicObjectManager::CreateByKind(const char* kindWord) {
    if (!kindWord) return nullptr;
    auto& table = KindTable();
    auto at = table.find(kindWord);
    return at == table.end() ? nullptr : at->second();
}

DynamicObject* DynamicObjectManager::CreateByName(const char* name, uint32_t kindMask, const char* kindWord,
                                                 const char* asker) {
    if (!name) return nullptr;
    if (std::strlen(name) > kMaxNameLength) {
        debugLog->Printf("dynamic object \"%.40s...\": definition name longer than %zu characters refused\n", name,
                         kMaxNameLength);
        return nullptr;
    }
    const std::string lower = LowerCaseAscii(name);
    // A hero definition may include files by the hero tag (the location's hero reads as the chosen
    // hero), so it is read afresh each time: a clone would keep the hero of the first reading.
    const bool heroFile = (kindWord && std::strcmp(kindWord, "HERO") == 0) || lower.ends_with(".hero");
    const bool templates = gameSession.useDynTemplates != 0 && !heroFile;
    DynamicObject* object = templates ? PrototypeCache::CloneByName(lower) : nullptr;
    const bool cloned = object != nullptr;
    if (!object) {
        std::string word;
        if (kindWord) {
            word = kindWord;
        } else {
            const size_t dot = lower.rfind('.');
            if (dot != std::string::npos) word = UpperCaseAscii(lower.substr(dot + 1));
        }
        if (word.size() > kMaxKindWordLength) {
            debugLog->Printf("dynamic object \"%s\": kind word longer than %zu characters refused\n", lower.c_str(),
                             kMaxKindWordLength);
            return nullptr;
        }
        object = CreateByKind(word.c_str());
        if (!object) return nullptr;
    }
    if (kindMask && !(object->kindMask & kindMask)) {
        delete object;
        return nullptr;
    }
    if (cloned) return object;
    // The definition is read through the data roots only: names come from level files and saves.
    bool loaded = false;
    const bool safe = IsSafeGamePath(lower);
    try {
        loaded = safe && object->LoadDefinitionFile(lower.c_str());
    } catch (...) {
        // A definition that raises its parse error must not leave the half-read object behind.
        delete object;
        throw;
    }
    if (!loaded) {
        if (safe) ReportMissing("definition", name, asker ? asker : "the object factory");
        delete object;
        return nullptr;
    }
    object->SetDefinitionPath(lower);
    if (templates && !object->prototype) PrototypeCache::Add(object);
    return object;
}

std::optional<uint32_t> DynamicObjectManager::KindMaskOf(const char* name) {
    if (!name) return std::nullopt;
    const std::string lower = LowerCaseAscii(name);
    const size_t dot = lower.rfind('.');
    if (dot == std::string::npos || lower.size() - dot - 1 > kMaxKindWordLength) return std::nullopt;
    // Made only for its class bits: the unique ids of the objects made next stay as they were.
    const int32_t lastId = DynamicObject::lastUniqueId;
    const std::unique_ptr<DynamicObject> object(CreateByKind(UpperCaseAscii(lower.substr(dot + 1)).c_str()));
    DynamicObject::lastUniqueId = lastId;
    if (!object) return std::nullopt;
    return object->kindMask & 0xFFFFu;
}

DynamicObject* DynamicObjectManager::CreateAndAdd(const char* name, bool add) {
    DynamicObject* object = CreateByName(name, 0, nullptr);
    if (object && add) Add(object, true);
    return object;
}

DynamicObject* DynamicObjectManager::CreateFromChunk(ChunkReader& reader, uint32_t kindMask, const char* kindWord) {
    const char* name = reader.GetString(nullptr, false);
    reader.Next();
    DynamicObject* object = name ? CreateByName(name, kindMask, kindWord) : nullptr;
    if (object) object->LoadState(reader);
    return object;
}

// --- ids after reading ---

void DynamicObjectManager::RepairIds(const char* source) {
    std::stable_sort(objects.begin(), objects.end(),
                     [](const DynamicObject* a, const DynamicObject* b) { return a->id < b->id; });
    std::vector<DynamicObject*> kept, fresh;
    for (DynamicObject* object : objects) {
        if (object->id < 1 || object->id > kHighestId || (!kept.empty() && kept.back()->id == object->id))
            fresh.push_back(object);
        else
            kept.push_back(object);
    }
    const int32_t highest = kept.empty() ? 0 : kept.back()->id;
    if (idCounter < highest || idCounter > kHighestId) previousIdCounter = idCounter = highest;
    if (previousIdCounter > idCounter || previousIdCounter < 0) previousIdCounter = idCounter;
    objects = std::move(kept);
    // Objects without a usable id of their own come after the others, in the order they were read.
    for (DynamicObject* object : fresh) {
        const int32_t old = object->id;
        previousIdCounter = idCounter;
        object->id = ++idCounter;
        objects.push_back(object);
        const char* what = old < 1 || old > kHighestId ? "the invalid" : "the repeated";
        debugLog->Printf("\"%s\": dynamic object \"%s\" had %s id %d; it is given id %d\n", source,
                         object->definitionPath.c_str(), what, old, object->id);
    }
}

void DynamicObjectManager::ReadGroup(const int32_t* ids, int count) {
    if (count < 1) return;
    std::vector<Actor*> members;
    for (int i = 1; i < count; ++i)
        if (Actor* actor = AsActor(FindById(ids[i], DynamicObject::kKindActor))) members.push_back(actor);
    ActorGroupList* list = ActorGroupList::FromArray(members);
    Actor* leader = ids[0] >= 1 ? AsActor(FindById(ids[0], DynamicObject::kKindActor)) : nullptr;
    if (list && leader && leader->groupList == list) list->leader = leader;
}

void DynamicObjectManager::SetHeroById(int32_t id) {
    Actor* hero = AsActor(FindById(id, DynamicObject::kKindActor));
    if (!hero || !location) return;
    location->heroId = 0;
    location->SetHero(hero);
}

// --- the list file ---

bool DynamicObjectManager::WriteListFile(const char* path) {
    std::string host;
    if (!path || !ResolvePath(path, host)) return false;
    if (objects.empty()) {
        // With the location's other files when they are written as a set.
        RemoveFileOfSet(host);
        return false;
    }
    return ReplaceFile(host, [&](Stream& out) {
        for (DynamicObject* object : objects) {
            StreamPrintf(out, " (obj \"%s\"\n", ParconEscapeQuoted(object->definitionPath).c_str());
            object->WriteInstance(out);
            StreamPrintf(out, " )\n");
        }
        if (location && location->heroId) StreamPrintf(out, " (active %d)\n", location->heroId);
        for (ActorGroupList* list : GroupLists(objects, false)) {
            StreamPrintf(out, " (gr %d", list->leader ? list->leader->id : 0);
            for (auto it = list->members.rbegin(); it != list->members.rend(); ++it)
                StreamPrintf(out, " %d", (*it)->id);
            StreamPrintf(out, ")");
        }
        return true;
    });
}

bool DynamicObjectManager::ReadListFile(const char* path, ProgressBar* progress, float target) {
    Parcon parcon;
    if (!path || !parcon.Load(path, false) || !parcon.root) return false;
    if (!parcon.root->sourceFile) parcon.root->sourceFile = path;
    ReadList(parcon.root, progress, target);
    return true;
}

void DynamicObjectManager::ReadList(ParconList* root, ProgressBar* progress, float target) {
    Clear();
    if (!root) return;
    const int entries = root->count - 1;
    const float step = progress && entries > 0 ? (target - progress->progress) / static_cast<float>(entries) : 0.0f;
    const char* file = SourceOf(root);
    std::vector<ParconList*> groups;
    int32_t heroRead = 0;
    bool heroGiven = false;
    for (int32_t i = 1; i < root->count; ++i) {
        ParconList* entry = root->items[i].AsList();
        const char* name = entry ? entry->Name() : nullptr;
        if (name && std::strcmp(name, kDynamicListKeys("obj")) == 0) {
            ParconCursor cursor(entry);
            if (!cursor.IsNextString())
                FatalError("\"%s\", line %d: an \"obj\" entry without its definition name", SourceOf(entry),
                           entry->line);
            const char* definition = cursor.NextString(true, nullptr);
            DynamicObject* object = CreateAndAdd(definition, true);
            if (!object)
                debugLog->Printf("\"%s\", line %d: warning: dynamic object \"%s\" could not be made (unknown kind or "
                                 "unreadable definition); it is left out\n",
                                 SourceOf(entry), entry->line, definition ? definition : "");
            if (object) {
                object->ReadInstanceNodes(cursor);
                object->id = object->fileId;
                UpdateCell(object);
            }
        } else if (name && std::strcmp(name, kDynamicListKeys("active")) == 0) {
            ParconCursor cursor(entry);
            if (!cursor.IsNextString())
                FatalError("\"%s\", line %d: an \"active\" entry without the hero's id", SourceOf(entry), entry->line);
            heroRead = cursor.NextInt(true, 0);
            heroGiven = true;
        } else if (name && std::strcmp(name, kDynamicListKeys("gr")) == 0) {
            groups.push_back(entry);
        }
        if (progress) {
            progress->progress += step;
            DrawProgressBar(*progress, nullptr);
        }
    }
    if (objects.empty()) return;
    RepairIds(file);
    // Both counters take the last id of the sorted list (a saved game keeps its own): the object
    // read last and deleted first gives no id out again.
    previousIdCounter = idCounter = objects.back()->id;
    for (ParconList* entry : groups) {
        std::vector<int32_t> ids;
        ParconCursor cursor(entry);
        while (cursor.IsNextString()) ids.push_back(cursor.NextInt(false, 0));
        ReadGroup(ids.data(), static_cast<int>(ids.size()));
    }
    if (heroGiven) SetHeroById(heroRead);
}

// --- the saved game's list ---

void DynamicObjectManager::WriteSaveChunk(ChunkWriter& writer) {
    for (DynamicObject* object : objects) {
        if (object->definitionPath.empty()) continue;
        writer.BeginList("obj", 0);
        object->SaveState(writer);
        writer.EndList();
    }
    writer.AddInts(2, "id", idCounter, previousIdCounter);
    if (location && location->heroId) writer.AddInt("actA", location->heroId);
    for (ActorGroupList* list : GroupLists(objects, true)) {
        std::vector<int32_t> ids = {list->leader ? list->leader->id : 0};
        for (Actor* member : list->members) ids.push_back(member->id);
        writer.AddIntArray(static_cast<int>(ids.size()), "gr", ids.data());
    }
}

void DynamicObjectManager::ReadSaveChunk(Chunk* list) {
    {
        for (DynamicObject* object : KeptCopy(objects))
            if (object) object->StopAllFx();
    }
    // A new copy: actors detach the objects they carry while releasing.
    std::vector<DynamicObject*> previous = objects;
    objects.clear();
    passLists[0].clear();
    passLists[1].clear();
    nearList.clear();
    idCounter = previousIdCounter = 0;
    for (DynamicQuadLeaf* leaf : leafTable)
        if (leaf) leaf->objects.clear();
    // Objects switched off wait for their removal: they go with the old state; objects switched on
    // again belong to whoever took them.
    std::vector<DynamicObject*> removals;
    removals.swap(pendingRemoval);
    for (auto it = previous.rbegin(); it != previous.rend(); ++it) {
        DynamicObject* object = *it;
        if (object->state != 0 && !(object->state & GameObject::kStateOff)) {
            object->location = nullptr;
            object->id = 0;
            *it = nullptr;
            continue;
        }
        if (location && object->id == location->heroId && (object->kindMask & DynamicObject::kKindActor))
            if (Actor* actor = AsActor(object)) actor->RestoreAiControl();
        object->OnRemovedFromLocation();
        if (object->gridCellLink) object->gridCellLink->SetDirty();
        object->gridCellLink = nullptr;
        object->location = nullptr;
        object->id = 0;
    }
    if (location) {
        location->heroId = 0;
        location->hero = nullptr;
        // The effects whose owner is gone go with it.
        if (location->effects) location->effects->RemoveUnowned();
    }

    std::vector<Chunk*> groups;
    int32_t heroRead = 0;
    ChunkReader reader;
    if (list && list->type == 'L') reader.Begin(list);
    for (; !reader.AtEnd(); reader.Next()) {
        Chunk* child = reader.Current();
        if (reader.tag == MakeTag("obj") && child->type == 'L') {
            ChunkReader entry(child);
            const char* name = entry.GetString(nullptr, false);
            entry.Next();
            DynamicObject* object = name ? CreateAndAdd(name, true) : nullptr;
            if (object) {
                object->LoadState(entry);
                object->id = object->fileId;
            }
        } else if (reader.tag == MakeTag("id")) {
            idCounter = reader.IntAt(0, 0);
            previousIdCounter = reader.IntAt(1, 0);
        } else if (reader.tag == MakeTag("gr")) {
            groups.push_back(child);
        } else if (reader.tag == MakeTag("actA")) {
            heroRead = reader.IntAt(0, 0);
        }
    }
    RepairIds("saved game");
    for (Chunk* group : groups) {
        uint32_t count = 0;
        const auto* ids = static_cast<const int32_t*>(group->Data(nullptr, &count));
        if (group->type == 'I' && ids) ReadGroup(ids, static_cast<int>(count));
    }
    if (location) location->heroId = heroRead;
    if (!objects.empty()) {
        for (DynamicObject* object : KeptCopy(objects)) {
            if (!object) continue;
            object->AfterLoad();
            UpdateCell(object);
        }
        if (heroRead) SetHeroById(heroRead);
    }
    // What an owner keeps only leaves (a summoning spell deletes its creature); deleting one object
    // may delete another of the list (a summoner its demon), which is then passed by.
    for (DynamicObject* object : KeptCopy(previous))
        if (object && !object->keptByOwner) delete object;
}
