/*
 * Holds one typed value of an event or action and converts it to and from bracketed text. Each
 * setter goes through Accepts, which drops the old value and sets valueType only if the type fits
 * declaredType; the getters check valueType and give zero or null for a mismatch. Integers,
 * points, object ids, colours and side masks share intValue, while a behaviour list is owned and
 * copied in depth. ResolvePoint stands apart and turns a point id into a position.
 */
#include "events/behaviour/action_param.h"

#include <cctype>
#include <climits>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "characters/ai/behaviour_command.h"
#include "characters/objects/object_side.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "foundation/formats/key_table.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_session.h"
#include "level/level_object_manager.h"
#include "models/objects/level_object.h"
#include "world/location/location.h"

namespace {

// The index is the type number, from VOID at 1 to POINT at 14. Both lookups below use the literal
// 14, which has to grow with the table.
constexpr const char* kTypeWords[] = {"NULL",   "VOID", "INT",       "BOOL",      "FLOAT", "STRING", "FILENAME", "OBJECT",
                                      "CODE",   "VECTOR", "RGBA",    "BEHAVIOUR", "CHARACTER", "FLAG", "POINT"};
// The types a parameter of an event or an action is read by (from 1: the first names none).
const KeyTableRegistration kTypeWordsRegistered("behaviour parameter type", "*.events",
    std::vector<std::string_view>(std::begin(kTypeWords) + 1, std::end(kTypeWords)));

void Indent(FILE* file, int depth) {
    for (int i = 0; i < depth; ++i) std::fputc('\t', file);
}

void WriteQuoted(FILE* file, const char* text) {
    std::fprintf(file, "\"%s\"", text ? ParconEscapeQuoted(text).c_str() : "");
}

}  // namespace

// A number outside the table is written as NULL, which ActionParamTypeFromName reads back as 0.
const char* ActionParamTypeName(int type) { return type >= 1 && type <= 14 ? kTypeWords[type] : "NULL"; }

int ActionParamTypeFromName(const char* word) {
    if (!word) return 0;
    for (int type = 1; type <= 14; ++type)
        if (std::strcmp(word, kTypeWords[type]) == 0) return type;
    return 0;
}

ActionParam::ActionParam(int type, const char* label_, const char* filter_)
    : declaredType(static_cast<uint16_t>(type)), label(label_ ? label_ : "") {
    if (filter_) filter = filter_;
}

ActionParam::ActionParam(const ActionParam& other) { *this = other; }

ActionParam& ActionParam::operator=(const ActionParam& other) {
    if (this == &other) return *this;
    declaredType = other.declaredType;
    valueType = other.valueType;
    intValue = other.intValue;
    floatValue = other.floatValue;
    vectorValue = other.vectorValue;
    text = other.text;
    // The null test matters: CopyBehaviourValue makes a new list from null and may take a fresh id
    // for it, so copying a parameter without a behaviour would give it one.
    behaviour.reset(other.behaviour ? CopyBehaviourValue(other.behaviour.get()) : nullptr);
    label = other.label;
    filter = other.filter;
    return *this;
}

ActionParam::~ActionParam() = default;

// BOOL values are read here too, because SetInt stores them with the value type INT.
int32_t ActionParam::IntValue() const { return valueType == kParamInt || valueType == kParamPoint ? intValue : 0; }
int32_t ActionParam::PointValue() const { return IntValue(); }
float ActionParam::FloatValue() const { return valueType == kParamFloat ? floatValue : 0.0f; }
const char* ActionParam::StringValue() const { return valueType == kParamString ? text.c_str() : nullptr; }
const char* ActionParam::FileNameValue() const { return valueType == kParamFileName ? text.c_str() : nullptr; }
int32_t ActionParam::ObjectValue() const { return valueType == kParamObject ? intValue : 0; }
BehaviourCommandList* ActionParam::BehaviourValue() const {
    return valueType == kParamBehaviour ? behaviour.get() : nullptr;
}
uint32_t ActionParam::CharacterValue() const {
    return valueType == kParamCharacter ? static_cast<uint32_t>(intValue) : 0;
}
const Vec3* ActionParam::VectorValue() const { return valueType == kParamVector ? &vectorValue : nullptr; }
uint32_t ActionParam::RgbaValue() const { return valueType == kParamRgba ? static_cast<uint32_t>(intValue) : 0; }

// Only the value goes; the declared type, label and filter stay, so the parameter can be set
// again.
void ActionParam::Clear() {
    valueType = 0;
    intValue = 0;
    floatValue = 0.0f;
    vectorValue = Vec3{0.0f, 0.0f, 0.0f};
    text.clear();
    behaviour.reset();
}

// A nonzero given type is compared with the declared one in place of the setter's own. SetInt with
// type BOOL therefore fits a BOOL parameter and is kept as INT, while with type 0 it fits INT
// alone. The value is cleared before the test, so a refused set also loses the old value.
bool ActionParam::Accepts(int type, int given, int own) {
    Clear();
    const bool fits = given != 0 ? given == declaredType : declaredType == own;
    if (fits) valueType = type;
    return fits;
}

bool ActionParam::SetInt(int32_t value, int type) {
    if (!Accepts(kParamInt, type, kParamInt)) return false;
    intValue = value;
    return true;
}

bool ActionParam::SetPoint(int32_t value, int type) {
    if (!Accepts(kParamPoint, type, kParamPoint)) return false;
    intValue = value;
    return true;
}

bool ActionParam::SetString(const char* value, int type) {
    if (!Accepts(kParamString, type, kParamString)) return false;
    text = value ? value : "";
    return true;
}

bool ActionParam::SetFloat(float value) {
    if (!Accepts(kParamFloat, 0, kParamFloat)) return false;
    floatValue = value;
    return true;
}

bool ActionParam::SetVector(float x, float y, float z) {
    if (!Accepts(kParamVector, 0, kParamVector)) return false;
    vectorValue = Vec3{x, y, z};
    return true;
}

bool ActionParam::SetRgba(uint32_t value) {
    if (!Accepts(kParamRgba, 0, kParamRgba)) return false;
    intValue = static_cast<int32_t>(value);
    return true;
}

bool ActionParam::SetObject(int32_t value) {
    if (!Accepts(kParamObject, 0, kParamObject)) return false;
    intValue = value;
    return true;
}

bool ActionParam::SetCharacter(uint32_t mask) {
    if (!Accepts(kParamCharacter, 0, kParamCharacter)) return false;
    intValue = static_cast<int32_t>(mask);
    return true;
}

bool ActionParam::SetFileName(const char* path) {
    if (!Accepts(kParamFileName, 0, kParamFileName)) return false;
    text = path ? path : "";
    return true;
}

// Without copy the parameter takes ownership of list, but only when the result is true; on false
// it remains the caller's. The list must not be the one already held here, since Accepts deletes
// that before list is used. A null list with copy set becomes a new one.
bool ActionParam::SetBehaviour(BehaviourCommandList* list, bool copy) {
    if (!Accepts(kParamBehaviour, 0, kParamBehaviour)) return false;
    behaviour.reset(copy ? CopyBehaviourValue(list) : list);
    return true;
}

void ActionParam::Write(FILE* file, int depth) const {
    Indent(file, depth);
    std::fprintf(file, "[%s ", ActionParamTypeName(declaredType));
    // An unset parameter still writes a zero or an empty string, so the text keeps a value for
    // Read to take.
    const bool has = valueType != 0;
    switch (declaredType) {
        case kParamInt:
        case kParamBool:
        case kParamObject:
        case kParamPoint: std::fprintf(file, "%d", has ? intValue : 0); break;
        case kParamFloat: std::fprintf(file, "%.4f", static_cast<double>(has ? floatValue : 0.0f)); break;
        case kParamString:
        case kParamFlag: WriteQuoted(file, has ? text.c_str() : nullptr); break;
        case kParamFileName: {
            std::string path = has ? text : "";
            // The cast to unsigned char is needed because tolower is undefined for negative
            // values, which bytes above 127 can be in a plain char.
            for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            WriteQuoted(file, ToLocalPath(path.c_str()));
            break;
        }
        case kParamVector:
            // No test of has is needed from here on: Clear leaves zeros in the vector and in the
            // integer behind colours and masks.
            std::fprintf(file, "%.3f %.3f %.3f", static_cast<double>(vectorValue.x), static_cast<double>(vectorValue.y),
                         static_cast<double>(vectorValue.z));
            break;
        // Hexadecimal without a prefix, matching the base 16 that Read uses: 0xFF00 is written as
        // ff00.
        case kParamRgba: std::fprintf(file, "%x", static_cast<uint32_t>(intValue)); break;
        case kParamCharacter: {
            std::fputs(ObjectSideParameterText(static_cast<uint32_t>(intValue)).c_str(), file);
            break;
        }
        case kParamBehaviour:
            if (behaviour) {
                // The nested list is written one level deeper; the indent after it puts the
                // closing bracket back at this parameter's depth.
                behaviour->WriteText(file, depth + 1);
                Indent(file, depth);
            }
            break;
        default: break;
    }
    std::fputs("]\n", file);
}

void ActionParam::Read(ParconCursor& cursor) {
    Clear();
    // Set before any value, because Accepts compares the setters' types with it. An unknown word
    // gives 0, and then no value is read.
    declaredType = static_cast<uint16_t>(ActionParamTypeFromName(cursor.NextString(false, "")));
    const int type = declaredType;
    switch (type) {
        case kParamInt:
        // The type is passed on so that BOOL gets through Accepts; FLAG needs the same with
        // SetString below.
        case kParamBool: SetInt(cursor.NextInt(true, 0), type); break;
        case kParamPoint: SetPoint(cursor.NextInt(true, 0), type); break;
        case kParamObject: SetObject(cursor.NextInt(true, 0)); break;
        case kParamFloat: SetFloat(cursor.NextFloat(false, 0.0f)); break;
        case kParamString:
        case kParamFlag: SetString(cursor.NextString(true, ""), type); break;
        case kParamFileName: {
            std::string buffer;
            SetFileName(cursor.NextPath(&buffer, false, ""));
            break;
        }
        case kParamVector: {
            // x and y are read in statements of their own because C++ does not fix the order in
            // which arguments are evaluated; three reads inside the call could swap the
            // components.
            const float x = cursor.NextFloat(false, 0.0f);
            const float y = cursor.NextFloat(false, 0.0f);
            SetVector(x, y, cursor.NextFloat(false, 0.0f));
            break;
        }
        case kParamRgba: SetRgba(static_cast<uint32_t>(cursor.NextIntBase(16, false, 0))); break;
        case kParamBehaviour:
            // A list is made only when another entry follows the type word, so an empty BEHAVIOUR
            // parameter keeps a null behaviour.
            if (cursor.list && cursor.index + 1 < cursor.list->count) {
                auto* list = new BehaviourCommandList;
                list->ReadText(cursor);
                SetBehaviour(list, false);
            }
            break;
        case kParamCharacter: {
            uint32_t mask = 0;
            // Takes the remaining entries and joins their bits: HERO and HELPER give 0x00040000 |
            // 0x00080000 = 0x000C0000. An unknown name adds 0.
            while (cursor.Next())
                if (const char* name = cursor.CurrentText()) mask |= ObjectSideFromName(name);
            SetCharacter(mask);
            break;
        }
        default: break;  // CODE and types outside the table hold no value
    }
}

// The caller owns the result, which is a new list even for null.
BehaviourCommandList* CopyBehaviourValue(const BehaviourCommandList* list) {
    if (list) return list->Clone();
    auto* made = new BehaviourCommandList;
    Location* location = gameSession.GetLocation();
    if (location && location->behaviours) {
        BehaviourManager& manager = *location->behaviours;
        // The old counter value is kept before the increment: with actBehId at 7, lastBehId
        // becomes 7, and actBehId and the new list's id become 8. Without a location the list
        // keeps its default id.
        manager.lastBehId = manager.actBehId;
        made->listId = static_cast<int16_t>(++manager.actBehId);
    }
    return made;
}

// The position in out is written only on success, so a caller can preset a fallback.
bool ResolvePoint(Vec3& out, int32_t pointId, const EventPointList* own, const EventPointList* parent,
                  Location* location) {
    if (pointId < 0) {
        // The negated id's bytes, lowest first, are a level object's four-character name; INT_MIN
        // has no negation and names nothing.
        if (pointId == INT_MIN || !location || !location->levelObjects) return false;
        const uint32_t bytes = static_cast<uint32_t>(-pointId);
        // For example, -pointId of 0x4241 gives the bytes 0x41 and 0x42, the name "AB"; the zero
        // bytes above end shorter names early.
        char name[5] = {static_cast<char>(bytes & 0xFF), static_cast<char>((bytes >> 8) & 0xFF),
                        static_cast<char>((bytes >> 16) & 0xFF), static_cast<char>(bytes >> 24), 0};
        LevelObject* object = location->levelObjects->FindByName(name, 0);
        if (!object) return false;
        object->GetWorldPosition(out);
        return true;
    }
    const EventPoint* point = nullptr;
    // Ids from 100000 up belong to the parent's list, less that offset: 100007 is the parent's
    // point 7. If the parent lacks it, the own list is not tried; without a parent the full id is
    // looked up there.
    if (pointId >= 100000 && parent) point = parent->FindById(pointId - 100000);
    else if (own) point = own->FindById(pointId);
    if (!point) return false;
    out = point->position;
    return true;
}
