#pragma once
// The actor balance table: one TAB-separated file (config.txt "actors") whose rows give, per actor
// type (the definition's file name), its strength class, code, hit points, speeds, resistances, up to
// three attacks and its AI parameters. An actor keeps a reference to the profile of its name; applying
// the profile overwrites the actor's definition values, its hit points and damage scaled by the
// factors the level scaling (level_scaling.h) supplies. One process-wide table, aiProfileTable.
//
//   aiProfileTable.Load("data\\config\\actors.txt");
//   if (AiProfile* profile = aiProfileTable.Find("goblin")) profile->ApplyTo(actor, 1.0f, 1.0f);

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Actor;

class AiProfile {
public:
    static constexpr int kAttacks = 3;

    // Writes the profile into the actor: class and code, maximum hit points (a random value between
    // the bounds times hpFactor), speeds, resistances, its first three natural weapons (damage times
    // damageFactor), the AI parameters and the experience value.
    void ApplyTo(Actor* actor, float hpFactor, float damageFactor);
    // ApplyTo with the factors the level scaling remembered for this type (a restored actor).
    void ApplyOwn(Actor* actor) { ApplyTo(actor, hitPointFactor, damageFactor); }
    // New hit points and attack damage for the level the experience total gives; nothing else.
    void Rescale(Actor* actor, int32_t experience);
    // The cached level; computed once from the level scaling for the experience, at least 1.
    int32_t LevelFor(int32_t experience);
    // An attack is applied when both its range A and its damage minimum are set.
    bool AttackUsed(int i) const { return rangeA[i] != 0.0f && damageMin[i] != 0.0f; }

    std::string name;  // lower case
    int8_t strengthClass = 0;
    uint32_t code = 0;  // low 16 bits a two-character tag, high 16 bits a number
    float hitPoints[2] = {50.0f, 50.0f};
    float speeds[3] = {50.0f, 50.0f, 50.0f};  // walk, run, back
    uint8_t immunities = 0;
    uint8_t resistances[3] = {0, 0, 0};  // fire, water, ether percent
    uint8_t recoil = 0;
    float damageMin[kAttacks] = {}, damageMax[kAttacks] = {};
    float rangeA[kAttacks] = {}, rangeB[kAttacks] = {}, rangeC[kAttacks] = {};
    float updateInterval = 0.27f;
    float breakTime = 0.7f, giveUpBreakTime = 1.5f;
    float leaveTime = 5.0f, leaveDistance = 50.0f;
    float hearRadius = 180.0f;
    float minDistance = 0.0f;
    uint16_t minDistanceAngles = 0;  // first angle x 256 + second
    float wanderChance = 0.0f;
    uint8_t backEvents = 0;
    float lurkTime = 0.0f, lurkRadius = 0.0f;
    uint32_t commanderSides = 0;
    float commanderDistance = 0.0f;
    float sensitivity = 1.0f;
    uint8_t stayChance = 0;
    float stayDistance = 180.0f;
    float defenceDistance = 0.0f, defenceOnCommandDistance = 0.0f;

    // The level scaling's memory of this type: 0 = not scaled yet.
    int32_t scaledLevel = 0;
    float hitPointFactor = 1.0f, damageFactor = 1.0f;
    int32_t cachedLevel = 0;
};

// The AI event bits (a profile's backEvents): the events answered by hitting back, the events
// answered by stepping backwards, the death of any actor (not only one of the same profile), and
// stepping backwards when keeping the minimum distance.
constexpr uint8_t kBackOnAttack = 0x1, kBackOnDamage = 0x2, kBackOnActorDie = 0x4, kBackAwayOnAttack = 0x8,
                  kBackAwayOnDamage = 0x10, kBackAwayOnActorDie = 0x20, kBackOnAnyActor = 0x40,
                  kBackAwayAtMinDistance = 0x80;
constexpr uint8_t kBackAwayEvents =
    kBackAwayOnAttack | kBackAwayOnDamage | kBackAwayOnActorDie | kBackAwayAtMinDistance;

// The AI event bits of a name ("A"/"ATTACK" .. "MDB"/"MIN_DIST_BACK"); 0 for any other.
int AiEventCode(const char* name);

class AiProfileTable {
public:
    static constexpr int kMaxCells = 40;

    // The columns the header maps, in this order; dam1..3 and range1..3 included.
    enum Column {
        kName, kType, kCode, kHp, kSpeed, kResist, kRecoil, kDam1, kDam2, kDam3, kRange1, kRange2, kRange3,
        kUpdate, kBreak, kLeave, kHear, kMinDist, kWalk, kBack, kLurk, kCom, kSensitive, kStay, kDefence,
        kColumnCount
    };

    // Deletes every profile, then reads the file through the virtual file system and sorts the
    // profiles by name. False (and no profiles) when the file cannot be opened or its header lacks
    // name, type, code, hp, speed, dam1 or range1; a warning names the file.
    bool Load(const char* path);
    // The same from text in memory; name is used in warnings.
    bool LoadText(std::string_view text, const char* name);
    void Clear();
    // Binary search by name, case-sensitive: the key must be lower case. Null when missing.
    AiProfile* Find(const char* name) const;
    const std::vector<std::unique_ptr<AiProfile>>& Profiles() const { return profiles; }

    // Maps the current cells as header names to columns; false without a required column.
    bool ReadHeader();
    // The next line whole, cut into cells; false at the end of the input.
    bool ReadLine();
    // A new profile from the current cells (the class adjustment applied); null without a name.
    std::unique_ptr<AiProfile> ReadRow() const;

    // The current line's cells (at most kMaxCells; the last keeps the rest of the line).
    std::vector<std::string> cells;
    int8_t columns[kColumnCount] = {};

private:
    const char* Cell(Column column) const;

    std::vector<std::unique_ptr<AiProfile>> profiles;
    std::string_view text;  // the input while loading
    size_t textPosition = 0;
};

extern AiProfileTable aiProfileTable;
