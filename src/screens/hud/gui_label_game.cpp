// The game value labels: factory, number labels, version and helper name.
#include "screens/hud/gui_label_game.h"

#include <cstring>

#include "characters/actor/actor.h"
#include "foundation/formats/file_version.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_session.h"
#include "screens/hud/gui_hud_button.h"
#include "screens/hud/gui_label_stat.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The key of the helper's name label.
constexpr auto kLabelGameKeys = MakeKeyTable("LABEL_GAME keys", "gui/*",
    "helperId");
const KeyTableRegistration kLabelGameKeysRegistered(kLabelGameKeys);

}  // namespace

namespace {

// Gives every label class a maker with one common signature, so that the table below can hold
// plain function pointers.
template <class Label>
std::unique_ptr<GUILabelGame> MakeLabel() {
    return std::make_unique<Label>();
}

struct LabelRow {
    const char* word;
    std::unique_ptr<GUILabelGame> (*make)();
};

// A new kind needs just a row here, since the factory and the registered word list both walk this
// table.
const LabelRow kLabelRows[] = {
    {"MED_KIT", MakeLabel<GUILabelMedKit>},         {"MANA_KIT", MakeLabel<GUILabelManaKit>},
    {"GOLD", MakeLabel<GUILabelGold>},              {"ENEMY", MakeLabel<GUIEnemyCountLabel>},
    {"GAME_VERSION", MakeLabel<GUILabelVersion>},   {"INT", MakeLabel<GUILabelStat>},
    {"HELPER_NAME", MakeLabel<GUILabelHelperName>},
};

// The LABEL_GAME kinds, as the demo's word check reads them: from the rows the reader tries.
const KeyTableRegistration kLabelKindWordsRegistered("LABEL_GAME kind", "gui/*", [] {
    // The views point at string literals, which live as long as the program, so they stay valid
    // after the vector is gone.
    std::vector<std::string_view> words;
    for (const LabelRow& row : kLabelRows) words.push_back(row.word);
    return words;
}());

}  // namespace

std::unique_ptr<GUILabelGame> CreateLabelGame(const char* subKind) {
    // strcmp must not be given null, so a missing word is turned away before the search.
    if (!subKind) return nullptr;
    for (const LabelRow& row : kLabelRows)
        if (std::strcmp(subKind, row.word) == 0) return row.make();
    return nullptr;
}

// --- Number labels ---

void GUILabelNumber::OnLoaded() { SetNumber(0, true); }

// A derived class supplies its number through Value alone. It is fetched before the base class
// draws, so the frame shows the current number.
void GUILabelNumber::Render() {
    SetNumber(Value(), false);
    GUILabel::Render();
}

int32_t GUILabelMedKit::Value() const {
    Actor* hero = HudHero();
    return hero ? hero->CountCarriedOfKind(kItemTypeMedKit, false) : 0;
}

int32_t GUILabelManaKit::Value() const {
    Actor* hero = HudHero();
    return hero ? hero->CountCarriedOfKind(kItemTypeManaKit, false) : 0;
}

int32_t GUILabelGold::Value() const {
    const Actor* hero = HudHero();
    return hero ? hero->gold : 0;
}

int32_t GUIEnemyCountLabel::Value() const {
    // Without a location the label shows 0 instead of keeping the last count.
    const Location* location = gameSession.GetLocation();
    return location ? location->CountLivingActors(kEnemySides) : 0;
}

// --- Version ---

std::string VersionCaption(uint32_t major, uint32_t minor, uint32_t build, uint32_t revision) {
    // Only the low byte of each number counts, so 258 is shown as 2.
    major &= 0xFF, minor &= 0xFF, build &= 0xFF, revision &= 0xFF;
    std::string caption = "v" + std::to_string(major) + "." + std::to_string(minor);
    if (build != 0 || revision != 0) caption += "." + std::to_string(build);
    if (revision != 0) caption += "." + std::to_string(revision);
    return caption;
}

void GUILabelVersion::OnLoaded() {
    // The program file's version is the one compiled in.
    SetText(VersionCaption(ProgramVersion::major, ProgramVersion::minor, ProgramVersion::build,
                           ProgramVersion::revision)
                .c_str());
}

// --- Helper name ---

bool GUILabelHelperName::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kLabelGameKeys("helperId")) != 0) return GUILabelGame::LoadKeyword(c);
    const int32_t slot = c.NextInt(true, 0);
    // Render uses helperId as an index into the hero's helpers without a check, so this clamp is
    // what keeps it in range: -1 becomes 0 and 5 becomes 1.
    helperId = slot < 0 ? 0 : slot > 1 ? 1 : slot;
    return true;
}

void GUILabelHelperName::Render() {
    const Actor* hero = HudHero();
    const Actor* helper = hero ? hero->helpers[helperId] : nullptr;
    // Null is handed on when there is no hero or no helper, so the name of a helper who has gone
    // does not stay on screen.
    SetText(helper ? helper->displayName : nullptr);
    GUILabel::Render();
}
