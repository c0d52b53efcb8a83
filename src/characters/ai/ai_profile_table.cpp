/*
 * Turns tab-separated balance text into profiles and writes a profile's values into actors, their
 * natural weapons and their AI controllers. Load fetches the file and hands it to LoadText, where
 * ReadLine refills the shared cells, ReadHeader maps the first line to column positions and
 * ReadRow builds a profile from each later line. The profiles are then sorted by name, which the
 * binary search in Find depends on. ApplyTo copies a whole profile into an actor, while Rescale
 * renews only hit points and damage from the same table values.
 */
#include "characters/ai/ai_profile_table.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "characters/actor/actor.h"
#include "characters/ai/ai_controller.h"
#include "characters/objects/attribute_rule.h"
#include "characters/ai/balance.h"
#include "characters/ai/level_scaling.h"
#include "characters/objects/object_side.h"
#include "foundation/formats/key_table.h"
#include "foundation/math/float_to_int.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/pak_stream.h"
#include "foundation/math/random.h"
#include "foundation/text/text_helpers.h"
#include "items/item.h"
#include "items/weapon.h"

AiProfileTable aiProfileTable;

namespace {

// The words of a cell, split at blanks, tabs and line ends.
std::vector<std::string> Words(const char* cell) {
    std::vector<std::string> words;
    const char* at = cell;
    while (*at) {
        while (*at == ' ' || *at == '\t' || *at == '\n' || *at == '\r') ++at;
        const char* start = at;
        while (*at && *at != ' ' && *at != '\t' && *at != '\n' && *at != '\r') ++at;
        // The test drops the empty word that trailing blanks would produce: "10 20 " gives two
        // words, and a blank cell gives none.
        if (at > start) words.emplace_back(start, at);
    }
    return words;
}

// A number with a comma read as the decimal point; 0 when it does not parse, and so when it is no
// finite float ("nan", "inf", 1e39). percent tells whether a "%" follows the number.
float Number(std::string word, bool* percent = nullptr) {
    // The word is taken by value, so the swap does not reach the caller's copy: "1,5" is read as
    // 1.5.
    std::replace(word.begin(), word.end(), ',', '.');
    char* end = nullptr;
    const double value = std::strtod(word.c_str(), &end);
    // strtod leaves end at the first character it did not use, so "50%" gives 50 and true. The
    // sign must touch the number, since Words would split "50 %" in two.
    if (percent) *percent = end && *end == '%';
    // Written as a negation because a NaN fails every comparison; testing value > FLT_MAX would
    // let it pass.
    if (!(std::fabs(value) <= FLT_MAX)) return 0.0f;
    return static_cast<float>(value);
}

int32_t Whole(const std::string& word) {
    const long value = std::strtol(word.c_str(), nullptr, 10);
    // Where long has 64 bits the value must be limited before it is narrowed: "3000000000" becomes
    // 2147483647. A word without digits gives 0.
    return static_cast<int32_t>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
}

// The value of word i, or the fallback when the cell has fewer words.
float NumberAt(const std::vector<std::string>& words, size_t i, float fallback) {
    return i < words.size() ? Number(words[i]) : fallback;
}

// The order must match the enum Column, because ReadHeader uses an entry's position here as the
// column number. A new column needs its place in both.
constexpr const char* kColumnNames[AiProfileTable::kColumnCount] = {
    "name",   "type",  "code",  "hp",   "speed",   "resist", "recoil", "dam1", "dam2", "dam3",      "range1", "range2",
    "range3", "update", "break", "leave", "hear", "minDist", "walk",   "back", "lurk", "com", "sensitive", "stay",
    "defence"};
const KeyTableRegistration kColumnNamesRegistered("actor balance table", "config/actors.txt",
    std::vector<std::string_view>(std::begin(kColumnNames), std::end(kColumnNames)));

// The events an actor's "back" key names, each by its short and its long name.
constexpr struct {
    const char* shortName;
    const char* longName;
    // The plain bit makes the actor react, and the matching "away" bit sends it backwards, so most
    // _BACK names carry both: AADB is 0x40 + 0x20 + 0x4 = 0x64. Each combination must fit the 8
    // bits of backEvents.
    int code;
} kEvents[] = {{"A", "ATTACK", kBackOnAttack},
               {"D", "DAMAGE", kBackOnDamage},
               {"AD", "ACTOR_DIE", kBackOnActorDie},
               {"AAD", "ANY_ACTOR_DIE", kBackOnAnyActor | kBackOnActorDie},
               {"AB", "ATTACK_BACK", kBackAwayOnAttack | kBackOnAttack},
               {"DB", "DAMAGE_BACK", kBackAwayOnDamage | kBackOnDamage},
               {"ADB", "ACTOR_DIE_BACK", kBackAwayOnActorDie | kBackOnActorDie},
               {"AADB", "ANY_ACTOR_DIE_BACK", kBackOnAnyActor | kBackAwayOnActorDie | kBackOnActorDie},
               {"MDB", "MIN_DIST_BACK", kBackAwayAtMinDistance}};
const KeyTableRegistration kEventsRegistered("actor ai back event",
    "*.actor *.hero *.helper *.demon config/actors.txt", [] {
        // The lambda is called on the spot during static initialisation and lists both spellings
        // of each event.
        std::vector<std::string_view> words;
        for (const auto& event : kEvents) {
            words.push_back(event.shortName);
            words.push_back(event.longName);
        }
        return words;
    }());

// The class adjustment: fast actors of the classes CHEST .. HARD lose speed and, with a reach beyond
// 80, gain damage and hit points (config.txt "correctEnemy": low and high speed, speed, damage and
// hit-point factors).
void AdjustForClass(AiProfile& profile) {
    // Classes outside 1 to 6 keep their table values.
    if (profile.strengthClass < 1 || profile.strengthClass > 6) return;
    const float* correct = gameBalance.correctEnemy;
    // Equal bounds would divide by zero; such a table asks for no adjustment.
    if (profile.speeds[0] <= correct[0] || correct[1] == correct[0]) return;
    // c is 0 at the low speed and 1 at the high one, and is not capped above that. With bounds 100
    // and 200, a speed of 150 gives 0.5; a speed factor of -0.2 then makes it 150 - 0.2 * 0.5 *
    // 150 = 135. It is computed before the speeds change so that every later line uses the same
    // value.
    const float c = (profile.speeds[0] - correct[0]) / (correct[1] - correct[0]);
    profile.speeds[0] += correct[2] * c * profile.speeds[0];
    profile.speeds[1] += correct[2] * c * profile.speeds[1];
    // The speeds are already adjusted here, so an actor whose first range is 80 or less gets only
    // the speed change.
    if (profile.rangeA[0] <= 80.0f) return;
    for (int i = 0; i < AiProfile::kAttacks; ++i) {
        profile.damageMin[i] += correct[3] * c * profile.damageMin[i];
        profile.damageMax[i] += correct[3] * c * profile.damageMax[i];
    }
    for (float& hp : profile.hitPoints) hp += correct[4] * c * hp;
}

}  // namespace

// Both spellings are compared with exact case. An unknown word gives 0, which leaves the mask
// unchanged when ReadRow combines the codes.
int AiEventCode(const char* name) {
    if (!name) return 0;
    for (const auto& event : kEvents)
        if (std::strcmp(name, event.shortName) == 0 || std::strcmp(name, event.longName) == 0) return event.code;
    return 0;
}

// The table owns its profiles, so pointers obtained from Find must not be used after this. Load
// and LoadText both begin with it.
void AiProfileTable::Clear() { profiles.clear(); }

bool AiProfileTable::Load(const char* path) {
    // Cleared before the file is opened, so a failed load leaves an empty table and not the
    // previous one.
    Clear();
    PakStream file;
    if (file.Open(path, 'r') != 0) {
        debugLog->Warning(path, 0, "the actor balance table cannot be opened; actors keep their definition values");
        return false;
    }
    // A negative size would turn into a huge unsigned length, hence the lower limit of 0. An empty
    // file goes on to LoadText, which refuses it for want of a header.
    std::string content(static_cast<size_t>(std::max(file.Size(), 0)), '\0');
    if (!content.empty()) file.Read(content.data(), static_cast<int32_t>(content.size()));
    // The status is kept until after Close, so the stream is closed on the failing path as well.
    const bool failed = file.status != 0;
    file.Close();
    if (failed) {
        debugLog->Warning(path, 0, "the actor balance table cannot be read");
        return false;
    }
    return LoadText(content, path);
}

bool AiProfileTable::LoadText(std::string_view source, const char* name) {
    Clear();
    text = source;
    textPosition = 0;
    // ReadHeader works on the cells ReadLine has just filled, so the order matters; empty text
    // fails at the first step.
    bool accepted = ReadLine() && ReadHeader();
    if (!accepted) {
        debugLog->Warning(name, 1, "the actor balance table needs the columns name, type, code, hp, speed, dam1 and "
                                   "range1; nothing is loaded");
    } else {
        // ReadRow gives null for a line without a name, so blank lines add no profile.
        while (ReadLine())
            if (auto profile = ReadRow()) profiles.push_back(std::move(profile));
        // A stable sort keeps rows of equal name in file order, and Find returns the first of
        // them, so the earlier row wins over a duplicate.
        std::stable_sort(profiles.begin(), profiles.end(),
                         [](const auto& a, const auto& b) { return a->name < b->name; });
    }
    // The view points into the caller's buffer, which may not outlive this call; Load's is a local
    // string.
    text = {};
    textPosition = 0;
    cells.clear();
    return accepted;
}

// Lines are taken whole: cutting a long line would read its rest as a row of its own.
bool AiProfileTable::ReadLine() {
    // Cleared before the end test, so no cells of the last row remain when the input runs out.
    cells.clear();
    if (textPosition >= text.size()) return false;
    size_t end = text.find('\n', textPosition);
    // Without a final newline the position moves to the end of the text, so the last line is still
    // delivered and the next call returns false.
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(textPosition, end - textPosition);
    textPosition = next;
    // Otherwise a CR would stick to the last cell, and a last heading such as "defence" would
    // match no column.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    size_t start = 0;
    // Stops at 39 cells because one more is added after the loop, which makes 40 at most.
    while (cells.size() + 1 < kMaxCells) {
        const size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) break;
        cells.emplace_back(line.substr(start, tab - start));
        start = tab + 1;
    }
    // Runs for an empty line too, which therefore has one empty cell rather than none.
    cells.emplace_back(line.substr(start));
    return true;
}

bool AiProfileTable::ReadHeader() {
    // -1 marks a column the header lacks; Cell then answers with an empty string.
    std::fill(std::begin(columns), std::end(columns), static_cast<int8_t>(-1));
    for (size_t i = 0; i < cells.size(); ++i) {
        const std::string& cell = cells[i];
        const auto index = static_cast<int8_t>(i);
        int column = -1;
        for (int c = kName; c <= kRecoil; ++c)
            if (cell == kColumnNames[c]) column = c;
        // Only the number after the prefix counts, so text behind the digits is ignored: "dam2
        // max" is the second damage column. "dam" alone reads as 0 and "dam12" as 12, and neither
        // maps. The sum relies on kDam1 to kDam3 being consecutive.
        if (column < 0 && cell.compare(0, 3, "dam") == 0) {
            const long n = std::strtol(cell.c_str() + 3, nullptr, 10);
            if (n >= 1 && n <= 3) column = kDam1 + static_cast<int>(n) - 1;
        } else if (column < 0 && cell.compare(0, 5, "range") == 0) {
            const long n = std::strtol(cell.c_str() + 5, nullptr, 10);
            if (n >= 1 && n <= 3) column = kRange1 + static_cast<int>(n) - 1;
        }
        // The column < 0 condition both skips this search when an earlier step found the column
        // and ends it at the first match.
        for (int c = kUpdate; column < 0 && c < kColumnCount; ++c)
            if (cell == kColumnNames[c]) column = c;
        // When a heading occurs twice, the later cell is used.
        if (column >= 0) columns[column] = index;
    }
    for (Column required : {kName, kType, kCode, kHp, kSpeed, kDam1, kRange1})
        if (columns[required] < 0) return false;
    return true;
}

// A missing column and a row too short to reach it look the same to the caller. The pointer lasts
// only until the next ReadLine, so ReadRow copies what it keeps.
const char* AiProfileTable::Cell(Column column) const {
    const int index = columns[column];
    if (index < 0 || static_cast<size_t>(index) >= cells.size()) return "";
    return cells[static_cast<size_t>(index)].c_str();
}

std::unique_ptr<AiProfile> AiProfileTable::ReadRow() const {
    const char* name = Cell(kName);
    if (!*name) return nullptr;
    auto profile = std::make_unique<AiProfile>();
    AiProfile& p = *profile;
    p.name = name;
    // Lower case is the form Find expects. The cast is needed because tolower is undefined for
    // negative char values.
    for (char& c : p.name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    // An empty list of words means the cell is absent or blank; the blocks below then leave the
    // initial value of AiProfile in place.
    auto words = [this](Column column) { return Words(Cell(column)); };
    if (auto w = words(kType); !w.empty()) p.strengthClass = static_cast<int8_t>(DropClassFromName(w[0].c_str()));
    // The tag fills the low 16 bits and the optional number the high 16. OnActorDied compares only
    // the low half, so actors that differ in the number alone count as the same kind.
    if (auto w = words(kCode); !w.empty())
        p.code = MakeTag2(w[0].c_str()) | (w.size() > 1 ? static_cast<uint32_t>(Whole(w[1])) << 16 : 0u);
    if (auto w = words(kHp); !w.empty()) {
        p.hitPoints[0] = Number(w[0]);
        // A single word sets both bounds: "40" means exactly 40, "40 60" a value between them.
        p.hitPoints[1] = NumberAt(w, 1, p.hitPoints[0]);
    }
    if (auto w = words(kSpeed); !w.empty()) {
        p.speeds[0] = Number(w[0]);
        p.speeds[1] = NumberAt(w, 1, p.speeds[0]);
        p.speeds[2] = NumberAt(w, 2, p.speeds[0]);
    }
    if (const char* resist = Cell(kResist); *resist) ParseResistanceWords(resist, p.resistances, &p.immunities);
    if (auto w = words(kRecoil); !w.empty()) p.recoil = Whole(w[0]) != 0 ? 1 : 0;
    for (int i = 0; i < AiProfile::kAttacks; ++i) {
        if (auto w = words(static_cast<Column>(kDam1 + i)); !w.empty()) {
            p.damageMin[i] = Number(w[0]);
            p.damageMax[i] = NumberAt(w, 1, p.damageMin[i]);
        }
        if (auto w = words(static_cast<Column>(kRange1 + i)); !w.empty()) {
            // Each missing range repeats the one before it: "30 60" gives 30, 60 and 60, and "30"
            // gives 30 three times.
            p.rangeA[i] = Number(w[0]);
            p.rangeB[i] = NumberAt(w, 1, p.rangeA[i]);
            p.rangeC[i] = NumberAt(w, 2, p.rangeB[i]);
        }
    }
    if (auto w = words(kUpdate); !w.empty()) p.updateInterval = Number(w[0]);
    if (auto w = words(kHear); !w.empty()) p.hearRadius = Number(w[0]);
    if (auto w = words(kBreak); !w.empty()) {
        p.breakTime = Number(w[0]);
        p.giveUpBreakTime = NumberAt(w, 1, p.giveUpBreakTime);
    }
    if (auto w = words(kLeave); !w.empty()) {
        p.leaveTime = Number(w[0]);
        p.leaveDistance = NumberAt(w, 1, p.leaveDistance);
    }
    if (auto w = words(kDefence); !w.empty()) {
        p.defenceDistance = Number(w[0]);
        p.defenceOnCommandDistance = NumberAt(w, 1, p.defenceOnCommandDistance);
    }
    if (auto w = words(kMinDist); !w.empty()) {
        bool percent = false;
        p.minDistance = Number(w[0], &percent);
        // A percentage refers to the largest second range, so the range columns must be read
        // first. With second ranges of 60, 120 and 0, "50%" gives 60.
        if (percent) p.minDistance = p.minDistance * std::max({0.0f, p.rangeB[0], p.rangeB[1], p.rangeB[2]}) / 100.0f;
        const int32_t first = w.size() > 1 ? std::clamp(Whole(w[1]), 0, 180) : 0;
        const int32_t second = w.size() > 2 ? std::clamp(Whole(w[2]), 0, 180) : 0;
        // Both angles are held to 0..180, so each fits a byte: "40 30 60" stores 30 * 256 + 60 =
        // 7740.
        p.minDistanceAngles = static_cast<uint16_t>(first * 256 + second);
    }
    if (auto w = words(kWalk); !w.empty()) p.wanderChance = std::clamp(Number(w[0]), 0.0f, 1.0f);
    if (auto w = words(kSensitive); !w.empty()) p.sensitivity = std::clamp(Number(w[0]), 0.0f, 1.0f);
    // The codes are combined, so several events may share a cell: "A DB" gives 0x1 | 0x12 = 0x13.
    for (const std::string& event : words(kBack)) p.backEvents |= static_cast<uint8_t>(AiEventCode(event.c_str()));
    if (auto w = words(kLurk); !w.empty()) {
        p.lurkTime = Number(w[0]);
        if (w.size() > 1) {
            bool percent = false;
            p.lurkRadius = Number(w[1], &percent);
            // Relative to the hearing radius, which therefore has to be read earlier: "10 50%"
            // with a radius of 180 gives 90.
            if (percent) p.lurkRadius = p.lurkRadius * p.hearRadius / 100.0f;
        }
    }
    if (auto w = words(kCom); !w.empty()) {
        p.commanderSides = ObjectSideFromName(w[0].c_str());
        p.commanderDistance = NumberAt(w, 1, p.commanderDistance);
    }
    if (auto w = words(kStay); !w.empty()) {
        p.stayChance = static_cast<uint8_t>(std::clamp(Whole(w[0]), 0, 100));
        p.stayDistance = NumberAt(w, 1, p.stayDistance);
    }
    // Comes last because it needs the class, speeds, ranges, damage and hit points together. It
    // multiplies the values in place, so it must run just once per profile.
    AdjustForClass(p);
    return profile;
}

AiProfile* AiProfileTable::Find(const char* name) const {
    if (!name) return nullptr;
    // lower_bound gives the first profile not below the key, which may be a different name; hence
    // the equality test before it is returned.
    auto it = std::lower_bound(profiles.begin(), profiles.end(), name,
                               [](const auto& profile, const char* key) { return profile->name.compare(key) < 0; });
    return it != profiles.end() && (*it)->name == name ? it->get() : nullptr;
}

void AiProfile::ApplyTo(Actor* actor, float hpFactor, float damageFactor) {
    if (!actor) return;
    actor->dropClass = static_cast<uint8_t>(strengthClass);
    actor->profileCode = code;
    // Drawn anew on each call, so two actors of one type can differ, and applying the profile
    // again changes the maximum.
    actor->SetBaseMaxHitPoints(RandomWhole(hitPoints[0], hitPoints[1]) * hpFactor);
    std::copy(std::begin(speeds), std::end(speeds), actor->moveSpeeds);
    actor->immunities = immunities;
    std::copy(std::begin(resistances), std::end(resistances), actor->resistances);
    actor->canRecoil = recoil;
    float largestDamage = 0.0f;
    const int weapons = std::min<int>(actor->naturalWeapons.count, kAttacks);
    for (int i = 0; i < weapons; ++i) {
        Item* item = actor->naturalWeapons[i];
        // A weapon whose attack the table does not define keeps its own damage and ranges.
        if (!item || !AttackUsed(i)) continue;
        item->valueRange = {damageMin[i] * damageFactor, damageMax[i] * damageFactor};
        // In the order of the weapon's "range" key.
        if (Weapon* weapon = AsWeapon(item)) {
            weapon->attackDistance = rangeA[i];
            // The second range and the reach both take range B. With a range cell of "30 60 90"
            // the weapon gets 30, 60, 60 and 90.
            weapon->secondRange = weapon->reach = rangeB[i];
            weapon->hitRange = rangeC[i];
            weapon->ApplyDamageToSpell();
        }
        // The middle of the damage range, 15 for 10..20. It is left unscaled here because
        // damageFactor is applied once, in the experience value below.
        largestDamage = std::max(largestDamage, damageMin[i] + (damageMax[i] - damageMin[i]) / 2.0f);
    }
    // These assignments overwrite fields that AiController::Load also restores, such as
    // sensitivity, the stay values and the commander values. Applying the profile after loading a
    // saved state would lose them.
    if (AiController* ai = actor->ownAiController) {
        ai->updateInterval = updateInterval;
        ai->breakTime = breakTime;
        ai->giveUpBreakTime = giveUpBreakTime;
        ai->leaveTime = leaveTime;
        ai->leaveDistance = leaveDistance;
        ai->hearRadius = hearRadius;
        ai->minDistance = minDistance;
        ai->minDistanceAngles = minDistanceAngles;
        ai->wanderChance = wanderChance;
        ai->backEvents = backEvents;
        ai->lurkTime = lurkTime;
        ai->lurkRadius = lurkRadius;
        ai->commanderSides = commanderSides;
        ai->commanderDistance = commanderDistance;
        ai->sensitivity = sensitivity;
        ai->stayChance = stayChance;
        ai->stayDistance = stayDistance;
        ai->defenceDistance = defenceDistance;
        ai->defenceOnCommandDistance = defenceOnCommandDistance;
    }
    // Uses the mean of the bounds rather than the number drawn above, so the experience value does
    // not depend on the draw: 50..100 with a factor of 2 gives 150.
    const double h = (hitPoints[0] + (hitPoints[1] - hitPoints[0]) * 0.5) * hpFactor;
    actor->points = Actor::ExperienceValueFor(strengthClass, actor->level, h, largestDamage * damageFactor);
}

void AiProfile::Rescale(Actor* actor, int32_t experience) {
    if (!actor) return;
    // The factors multiply the table's values and not the actor's present ones, so repeated calls
    // do not build on each other. The remembered hitPointFactor and damageFactor are neither used
    // nor changed.
    const float growth = LevelScaling::Growth(LevelForExperience(experience));
    const float damage = LevelScaling::DamageFactor(growth);
    actor->SetBaseMaxHitPoints(RandomWhole(hitPoints[0], hitPoints[1]) * LevelScaling::HitPointFactor(growth));
    const int weapons = std::min<int>(actor->naturalWeapons.count, kAttacks);
    for (int i = 0; i < weapons; ++i) {
        Item* item = actor->naturalWeapons[i];
        if (!item || !AttackUsed(i)) continue;
        item->valueRange = {damageMin[i] * damage, damageMax[i] * damage};
        if (Weapon* weapon = AsWeapon(item)) weapon->ApplyDamageToSpell();
    }
}

int32_t AiProfile::LevelFor(int32_t experience) {
    // The first call fixes the level, and later calls ignore their experience argument. 0 stands
    // for "not computed", so the minimum of 1 also keeps a computed level from looking unset.
    if (cachedLevel == 0) cachedLevel = std::max(DoubleToInt32(levelScaling.LevelOf(experience)), 1);
    return cachedLevel;
}
