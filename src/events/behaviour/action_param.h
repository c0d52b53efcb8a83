#pragma once
// Typed parameters of behaviour conditions and actions: one record is a declaration in the registry
// and a value in an element; the one text form of a value in the events file; point resolution.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/math/vector.h"

class BehaviourCommandList;
class EventPointList;
class Location;
class ParconCursor;

enum ActionParamType : int32_t {
    kParamNull = 0,
    kParamVoid = 1,
    kParamInt = 2,
    kParamBool = 3,
    kParamFloat = 4,
    kParamString = 5,
    kParamFileName = 6,
    kParamObject = 7,
    kParamCode = 8,
    kParamVector = 9,
    kParamRgba = 10,
    kParamBehaviour = 11,
    kParamCharacter = 12,
    kParamFlag = 13,
    kParamPoint = 14,
};

// "NULL" for numbers outside 1..14.
const char* ActionParamTypeName(int type);
// 0 for a word not in the table (matched exactly).
int ActionParamTypeFromName(const char* word);

class ActionParam {
public:
    ActionParam() = default;
    ActionParam(int type, const char* label, const char* filter);
    ActionParam(const ActionParam& other);
    ActionParam& operator=(const ActionParam& other);
    ActionParam(ActionParam&&) noexcept = default;
    ActionParam& operator=(ActionParam&&) noexcept = default;
    ~ActionParam();

    // Getters give 0, 0.0 or null when the value is missing or of another type.
    int32_t IntValue() const;
    int32_t PointValue() const;
    float FloatValue() const;
    const char* StringValue() const;
    const char* FileNameValue() const;
    int32_t ObjectValue() const;
    BehaviourCommandList* BehaviourValue() const;
    uint32_t CharacterValue() const;
    const Vec3* VectorValue() const;
    uint32_t RgbaValue() const;

    // Each setter frees the old value first; a declared type that does not fit leaves no value.
    // type 0: the declared type must be the setter's own (INT, POINT, STRING).
    bool SetInt(int32_t value, int type = 0);
    bool SetPoint(int32_t value, int type = 0);
    bool SetString(const char* text, int type = 0);
    bool SetFloat(float value);
    bool SetVector(float x, float y, float z);
    bool SetRgba(uint32_t value);
    bool SetObject(int32_t value);
    bool SetCharacter(uint32_t mask);
    bool SetFileName(const char* path);
    // Takes the list, or a copy of it with copy (CopyBehaviourValue).
    bool SetBehaviour(BehaviourCommandList* list, bool copy);
    void Clear();

    // One line of an "in" or "out" block at depth tabs.
    void Write(FILE* file, int depth) const;
    // The cursor stands on the bracketed parameter line.
    void Read(ParconCursor& cursor);

    int DeclaredType() const { return declaredType; }
    int ValueType() const { return valueType; }
    const char* Label() const { return label.empty() ? nullptr : label.c_str(); }
    const char* Filter() const { return filter ? filter->c_str() : nullptr; }

private:
    bool Accepts(int type, int given, int own);

    uint16_t declaredType = 0;
    int32_t valueType = 0;
    int32_t intValue = 0;  // INT, POINT, OBJECT, CHARACTER, RGBA (as bits)
    float floatValue = 0.0f;
    Vec3 vectorValue{0.0f, 0.0f, 0.0f};
    std::string text;  // STRING, FILENAME
    std::unique_ptr<BehaviourCommandList> behaviour;
    std::string label;
    std::optional<std::string> filter;
};

using ActionParamList = std::vector<ActionParam>;

// A copy of the list; without one a new empty list numbered by the current location's behaviour
// manager (its next behaviour-list id).
BehaviourCommandList* CopyBehaviourValue(const BehaviourCommandList* list);

// The position of a point id: a negated four-character level-object name, 100000 + a parent
// event's point id (with a parent list), or an own point id. False when nothing answers.
bool ResolvePoint(Vec3& out, int32_t pointId, const EventPointList* own, const EventPointList* parent,
                  Location* location);
