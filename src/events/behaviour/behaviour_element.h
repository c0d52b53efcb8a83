#pragma once
// The elements of a location's behaviour: events (a condition with child events and actions) and
// actions, with their text form in the events file.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "events/behaviour/action_param.h"
#include "events/behaviour/event_point_list.h"
#include "foundation/containers/weak_ref.h"

class BehaviourEvent;
class BehaviourIdentifierTable;
class FlagSet;
class GameObject;
class Location;
class ParconCursor;
struct ActionDescriptor;
struct BehaviourIdentifier;

class BehaviourElement {
public:
    enum : uint8_t { kElement = 0, kEvent = 1, kAction = 2 };

    BehaviourElement() = default;
    BehaviourElement(const BehaviourElement&) = delete;
    BehaviourElement& operator=(const BehaviourElement&) = delete;
    virtual ~BehaviourElement() = default;

    virtual void SetName(const char* text);
    virtual const char* DisplayText();
    virtual BehaviourElement* Clone() const;
    // The identifier and the parent are not copied.
    virtual void CopyFrom(const BehaviourElement& source);
    virtual void WriteKeys(FILE* file, int depth) const;
    // The cursor stands on a key list; its first item is the key word.
    virtual void ReadKey(ParconCursor& cursor, Location* location);
    virtual void AfterLoad() {}
    virtual BehaviourEvent* OwningEvent() { return nullptr; }
    // Whether the element's own flag of that name is set; only events keep flags.
    virtual bool HasFlag(const char* /*name*/) const { return false; }
    virtual BehaviourElement* FindUsingObject(int32_t objectId);

    // One bracketed element block.
    void ReadBlock(ParconCursor& cursor, Location* location);
    void Write(FILE* file, int depth) const;
    // The body of a "func" key.
    void Read(ParconCursor& cursor, Location* location);
    // The identifier for that text in the table (none for an empty text), the old one released.
    void SetIdentifier(const char* text);

    int32_t id = 0;
    char displayText[128] = {};
    uint8_t kind = kElement;
    BehaviourEvent* parent = nullptr;
    std::optional<std::string> name;
    BehaviourIdentifier* identifier = nullptr;
    BehaviourIdentifierTable* identifiers = nullptr;  // the manager's table, for reading identifiers
    ActionDescriptor* descriptor = nullptr;
    ActionParamList in;
    ActionParamList out;
    EventPointList points;
    // The object that met the condition; a running cutscene or a deferred event reads it frames
    // later, when the object may have gone.
    WeakRef<GameObject> eventObject;
    // The function name the registry did not know, kept for reports; empty when known or absent.
    std::string unknownFunction;

protected:
    void ReadFunction(ParconCursor& cursor, Location* location, bool condition);
};

class BehaviourAction;

// Referable: a behaviour list an event handed to an actor or a global slot keeps it as its owner,
// and may outlive it (the location's events unloaded behind a gateway, or edited away). Listed
// second, it is destroyed before the element part; that is safe because the destructor's body calls
// nothing out (it deletes what it owns, and the cut-scene dialog lets go of the flags without a
// script or a window's hide), so no reference is read while the event is half destroyed.
class BehaviourEvent : public BehaviourElement, public Referable {
public:
    BehaviourEvent() { kind = kEvent; }
    ~BehaviourEvent() override;

    const char* DisplayText() override;
    BehaviourElement* Clone() const override;
    void CopyFrom(const BehaviourElement& source) override;
    void WriteKeys(FILE* file, int depth) const override;
    void ReadKey(ParconCursor& cursor, Location* location) override;
    // Rebuilds the event's flags from the flags its parameters name.
    void AfterLoad() override;
    BehaviourEvent* OwningEvent() override { return this; }
    bool HasFlag(const char* flagName) const override;
    BehaviourElement* FindUsingObject(int32_t objectId) override;

    // Makes the flag set when needed; an empty name adds nothing.
    void AddFlag(const char* flagName);

    uint8_t doOnce = 1;
    uint8_t cutScene = 0;
    int32_t cutscenePosition = 0;  // the next action of a running cutscene (not saved)
    std::vector<BehaviourEvent*> events;
    std::vector<BehaviourAction*> actions;
    FlagSet* flags = nullptr;
    int32_t breakEvent = 0;
    int32_t elseEvent = 0;
};

class BehaviourAction : public BehaviourElement {
public:
    BehaviourAction() { kind = kAction; }

    BehaviourElement* Clone() const override;
    void CopyFrom(const BehaviourElement& source) override;
    void WriteKeys(FILE* file, int depth) const override;
    void ReadKey(ParconCursor& cursor, Location* location) override;
    BehaviourEvent* OwningEvent() override { return parent; }

    uint8_t onInit = 0;
};
