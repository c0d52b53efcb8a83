#pragma once
// DEV_ACTIVE_BOX: a placed box the hero can use. A portal or gateway to another location, the way
// back through the last portal, or a trigger of one of the location's events; boxes are also the
// arrival points of travellers. Kind and targets come from the location file and change at run
// time through event actions, the balance file and PORTAL arrivals; those are saved with the game.

#include <cstdint>
#include <string>

#include "models/objects/model_object.h"

class Actor;

enum ActiveBoxKind : uint8_t {
    kBoxNone = 0,
    kBoxPortal = 1,
    kBoxPortalBack = 2,
    kBoxGateway = 3,
    kBoxGatewayStrict = 4,
    kBoxEvent = 5,
    kBoxTest = 6,
};

// Exact (case-sensitive) comparison with the six names; anything else is kBoxNone.
uint8_t ActiveBoxKindFromName(const char* name);
// Null outside 1..6.
const char* ActiveBoxKindName(int kind);

class ActiveBox : public ModelObject {
public:
    static constexpr uint32_t kKindBit = 0x100;

    ActiveBox();

    // Empty and null texts both clear the field.
    void SetString0(const char* text) { parStr0 = text ? text : ""; }
    void SetString1(const char* text) { parStr1 = text ? text : ""; }
    void SetStartObj(const char* text) { startObj = text ? text : ""; }
    void SetComeObj(const char* text) { comeObj = text ? text : ""; }

    // Portals and strict gateways need both targets, a gateway its location, the way back a
    // remembered previous location; the other kinds are always usable.
    bool IsUsable() const;
    // Sends the actor to the box, which it uses on arrival. False without an actor, for an unusable
    // box or a kind outside 1..6.
    bool TryUse(Actor* actor);
    // What the box does for the actor once it stands at it.
    bool Activate(Actor* actor);
    // The gateway question was answered with OK: the actor who asked, when it still exists, travels
    // at the session's next step.
    void ConfirmGateway();
    // The hover text, composed in buffer (256 bytes) when it joins two texts; null for none.
    const char* Caption(char* buffer);
    // Where users stand: the startObj object's position and facing, else the box's own.
    void EntryPosition(Vec3& position, Vec3* direction);
    // Where arrivals stand: comeObj when useComeObj is set, else as EntryPosition.
    void TargetPosition(Vec3& position, Vec3* direction);
    // The level object named startObj, else the box itself.
    GameObject* ResolveTarget();

    GameObject* Clone() override;
    const char* GetTypeName(char* buffer) override;
    // The model and the kind only: a duplicated box starts without targets.
    void CopyFrom(const LevelObject& other) override;
    void WriteText(FILE* file, int arg) override;
    bool ReadKey(ParconCursor& key, Stream* colours) override;
    void BeginRead() override { LoadDefaultModel(); }
    bool IsShownInGame() override { return true; }
    bool HasSaveState() override { return true; }
    void SaveState(ChunkWriter& writer) override;
    void LoadState(ChunkReader& reader) override;
    bool LoadStateElement(ChunkReader& reader) override;
    bool LoadDefaultModel() override { return LoadModel("data\\models\\dev\\active_box\\active_box.mdl"); }

    std::string startObj;  // empty: none
    std::string comeObj;
    uint8_t useComeObj = 0;
    uint8_t kind = kBoxNone;
    std::string parStr0;  // target location (portals, gateways) or caption key (EVENT boxes)
    std::string parStr1;  // entry object in the target location
    uint8_t parBool0 = 0;  // gateways: the location left stays loaded
    uint8_t parBool1 = 0;  // a gateway arrived at: the camera turns round
    int32_t parInt0 = 0;   // the event an EVENT box starts
    // The actor answering a gateway's question, by id: it may be removed while the question is open.
    int32_t userId = 0;

private:
    LevelObject* FindNamed(const std::string& objectName) const;
    void PositionOf(const std::string& objectName, Vec3& position, Vec3* direction);
};
