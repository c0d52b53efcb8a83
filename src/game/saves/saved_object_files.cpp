#include "game/saves/saved_object_files.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "characters/objects/dynamic_object.h"
#include "foundation/files/pak_stream.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_reader.h"
#include "level/dynamic_object_manager.h"
#include "platform/path_resolver.h"

namespace {

// What a place in the save takes: the class bits its object needs (0: any object), what such an
// object is called and what the place holds.
struct Place {
    uint32_t kindMask;
    const char* noun;
    const char* role;
};

constexpr Place kAnyObject{0, "object", "an object of a location"};
constexpr Place kItem{DynamicObject::kKindItem, "item", "an item held"};
constexpr Place kHelper{DynamicObject::kKindActor, "actor", "a helper"};
constexpr Place kHero{DynamicObject::kKindHeroClass, "hero", "the hero"};

// The text of a 'C' element, to its first 0 byte at the most.
std::string TextOf(const Chunk& element) {
    const auto* text = static_cast<const char*>(element.Data(nullptr, nullptr));
    return text ? std::string(text, strnlen(text, element.Count())) : std::string();
}

// The text of a 'C' element tagged "file"; none for any other element.
std::optional<std::string> FileName(const Chunk* element) {
    if (!element || element->type != 'C' || element->tag != MakeTag("file")) return std::nullopt;
    return TextOf(*element);
}

// The first integer of the list's element with the tag; none without one.
std::optional<int32_t> IntOf(Chunk* list, const char* tag) {
    for (ChunkReader reader(list); !reader.AtEnd(); reader.Next())
        if (reader.tag == MakeTag(tag) && reader.valueCount > 0 && reader.valueType != 'L') return reader.IntAt(0, 0);
    return std::nullopt;
}

// The element of the save's object lists that names the object's definition, with the kind of
// object its place takes; none for a list that holds no object.
std::optional<std::pair<const Chunk*, Place>> ObjectFile(const Chunk& parent, const Chunk& list) {
    if (list.type != 'L' || list.Count() == 0) return std::nullopt;
    const uint32_t tag = list.tag;
    // The items an actor wears and carries, those a place, the hand or a dying object holds.
    for (const char* itemTag : {"iAtt", "iInv", "item", "it"})
        if (tag == MakeTag(itemTag)) return std::make_pair(list.Child(0), kItem);
    if (tag == MakeTag("obj") && parent.tag == MakeTag("dyn")) return std::make_pair(list.Child(0), kAnyObject);
    // A helper kept off the map follows its slot and place.
    if (tag == MakeTag("help") && list.Count() > 1 && list.Child(0)->tag == MakeTag("help"))
        return std::make_pair(list.Child(1), kHelper);
    return std::nullopt;
}

class Checker {
public:
    // Empty when the file exists and makes an object of the place's kind.
    std::string Check(const std::string& file, const Place& place) {
        const std::string quoted = "the object file \"" + file + "\"";
        if (!Exists(file)) return quoted + " does not exist";
        const std::optional<uint32_t> mask = DynamicObjectManager::KindMaskOf(file.c_str());
        if (!mask) return quoted + " names no kind of object the game makes";
        if (place.kindMask != 0 && !(*mask & place.kindMask))
            return quoted + " makes no " + place.noun + ", which " + place.role + " must be";
        return {};
    }

private:
    bool Exists(const std::string& file) {
        auto at = known.find(file);
        if (at != known.end()) return at->second;
        bool exists = false;
        if (!file.empty() && file.size() <= DynamicObjectManager::kMaxNameLength && IsSafeGamePath(file)) {
            PakStream stream;
            exists = stream.Open(file.c_str(), 'r') == 0;
        }
        known.emplace(file, exists);
        return exists;
    }

    std::map<std::string, bool> known;
};

// The location list of the save's "trns" whose file is the location entered; null without one. entered:
// the name of the location entered, none when the save names none and keeps no location in memory
// (kept: those it keeps, the first of which it goes on in).
Chunk* EnteredLocation(Chunk& tree, const std::vector<std::string>& kept, std::optional<std::string>& entered) {
    Chunk* states = nullptr;
    bool named = false;
    for (uint32_t i = 0; i < tree.Count(); ++i) {
        Chunk* child = tree.Child(i);
        if (child->tag == MakeTag("aTrn") && child->type == 'C') {
            named = true;
            if (child->Data(nullptr, nullptr)) entered = TextOf(*child);
        } else if (child->tag == MakeTag("trns") && child->type == 'L') {
            states = child;
        }
    }
    if (!named && !kept.empty()) entered = kept.front();
    if (!entered || !states) return nullptr;
    for (uint32_t i = 0; i < states->Count(); ++i) {
        Chunk* location = states->Child(i);
        if (location->type != 'L') continue;
        const std::optional<std::string> file = FileName(location->Child(0));
        if (file && CompareNoCase(*file, *entered) == 0) return location;
    }
    return nullptr;
}

}  // namespace

std::string SavedObjectFileProblem(Chunk& tree, const std::vector<std::string>& kept) {
    if (tree.type != 'L') return {};
    Checker checker;
    // Every list of the tree, without recursion: a damaged file may nest deeply.
    std::vector<Chunk*> lists{&tree};
    while (!lists.empty()) {
        Chunk* list = lists.back();
        lists.pop_back();
        for (uint32_t i = list->Count(); i-- > 0;) {
            Chunk* child = list->Child(i);
            if (child->type != 'L') continue;
            if (const auto object = ObjectFile(*list, *child)) {
                // A list that begins otherwise holds no object of its own (a helper standing in the
                // location is named by its id).
                if (const std::optional<std::string> file = FileName(object->first)) {
                    std::string problem = checker.Check(*file, object->second);
                    if (!problem.empty()) return problem;
                }
            }
            lists.push_back(child);
        }
    }

    // The hero of the location entered: the object its list of objects names as the active one. A save
    // that enters no location goes on in the first location in memory that it keeps; one that enters
    // none of them, or a location without a hero, would load as a game without one (and be saved
    // again so).
    std::optional<std::string> entered;
    Chunk* location = EnteredLocation(tree, kept, entered);
    if (!entered || entered->empty())
        return "it enters no location and keeps none of the locations in memory, so the game would go on without "
               "a hero";
    // A location the save keeps no state of is read from its own file, with the hero that names.
    if (!location) return {};
    const std::string noHero = "the location it enters, \"" + *entered + "\", has no hero";
    Chunk* objects = location->FindChildByTag("dyn", Chunk::kMaxCount);
    if (!objects || objects->type != 'L') return noHero;
    const std::optional<int32_t> heroId = IntOf(objects, "actA");
    if (!heroId || *heroId == 0) return noHero;
    // An id outside those objects keep is given anew when the list is read, so it names no object.
    if (*heroId >= 1 && *heroId <= DynamicObjectManager::kHighestId) {
        for (uint32_t i = 0; i < objects->Count(); ++i) {
            Chunk* object = objects->Child(i);
            if (object->type != 'L' || object->tag != MakeTag("obj") || IntOf(object, "id") != heroId) continue;
            const std::optional<std::string> file = FileName(object->Child(0));
            if (file) return checker.Check(*file, kHero);
        }
    }
    // The game would go on in the location without its hero, and be saved again so.
    const std::optional<std::string> name = FileName(location->Child(0));
    return "the hero's id " + std::to_string(*heroId) + " names no object of the location \"" + name.value_or("") + "\"";
}
