// The skill window.
#include "screens/windows/gui_skill.h"

#include "characters/actor/actor.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_label.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "magic/skills/skill.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the skill window.
constexpr auto kSkillWindowKeys = MakeKeyTable("GUI GUISkill", "gui/*",
    "label",
    "skillSize",
    "skillSpace");
const KeyTableRegistration kSkillWindowKeysRegistered(kSkillWindowKeys);

}  // namespace

namespace {

constexpr uint32_t kSkillDescriptionColour = 0xFFF0E8B0u;
constexpr uint32_t kActiveColour = 0x3344FF88u;
constexpr uint32_t kSkillHoverColour = 0x22FFFFFFu;

}  // namespace

// Labels and skills both pass through here, so a label always heads the skills of its own group.
// Any group other than the first two lands in 2.
int GUISkill::DisplayGroup(uint8_t skillGroup) {
    if (skillGroup == kSkillGroupOffensive) return 0;
    if (skillGroup == kSkillGroupDefensive) return 1;
    return 2;
}

void GUISkill::Clear() {
    GUIWindow::Clear();
    // The grid keeps plain pointers to the window's labels, so they are dropped along with the
    // window's contents. The skills are only borrowed: the lists are emptied and nothing is
    // deleted.
    grid.ForgetLabels();
    for (auto& group : groups) group.clear();
    hovered = nullptr;
}

bool GUISkill::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (IsKey(key, kSkillWindowKeys("label"))) {
        // The group word is read while the arguments are evaluated, so LoadLabel starts with the
        // cursor already on that word.
        grid.LoadLabel(*this, DisplayGroup(SkillGroupFromName(c.NextString(true, ""))), c);
        return true;
    }
    if (grid.LoadKeyword(c, kSkillWindowKeys("skillSize"), kSkillWindowKeys("skillSpace"))) return true;
    return GUIWindow::LoadKeyword(c);
}

void GUISkill::SetScreenSize(int32_t screenW, int32_t screenH, bool withContents) {
    GUIWindow::SetScreenSize(screenW, screenH, withContents);
    // Comes after the window's own resize, since the cells are placed from the window's new screen
    // position and scale.
    grid.UpdateScreenRects(*this);
    for (auto& group : groups)
        for (Skill* skill : group)
            if (skill) skill->ForEachIcon(screenW, screenH, this);
}

std::unique_ptr<GUIWindow> GUISkill::Clone() const {
    auto copy = std::make_unique<GUISkill>();
    copy->CopyFrom(*this);
    return copy;
}

void GUISkill::CopyFrom(const GUIWindow& source) {
    GUIWindow::CopyFrom(source);
    // Only the grid is taken over. Skills, hovered skill and actor are not, so a clone has no
    // skills to show until Fill.
    if (const auto* window = dynamic_cast<const GUISkill*>(&source)) grid.CopyFrom(*this, window->grid);
}

bool GUISkill::Fill(Actor* owner) {
    closeOnEscape = true;
    std::vector<Skill*> skills;
    // Without an owner the list stays empty and Layout still runs, which clears the skills of an
    // earlier actor.
    if (owner) owner->CopySkills(skills);
    const bool shown = Layout(skills, owner);
    actor = owner;
    return shown;
}

bool GUISkill::Layout(const std::vector<Skill*>& skills, Actor* /*owner*/) {
    for (auto& group : groups) group.clear();
    hovered = nullptr;
    for (Skill* skill : skills) {
        // Shows only skills that are learned (level 1 or more) and can be activated.
        if (!skill || skill->level < 1 || skill->IsPassive()) continue;
        groups[DisplayGroup(skill->group)].push_back(skill);
        skill->ResetIcon();
    }
    // The grid knows only counts, such as {2, 0, 1}, and hands back a group, an index and a
    // position for each cell. The index is the place in the group's list, so the lists must not
    // change between Layout and the lookups in HandleInput.
    int32_t counts[IconGrid::kGroups];
    for (int g = 0; g < IconGrid::kGroups; ++g) counts[g] = static_cast<int32_t>(groups[g].size());
    return grid.Layout(*this, counts, [this](int g, int index, float x, float y) {
        groups[g][static_cast<size_t>(index)]->PlaceIcons(x, y);
    });
}

bool GUISkill::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    const bool consumed = GUIWindow::HandleInput(mouseAllowed, keyboardAllowed);
    // The window's own input handling may have hidden it, for example through a close key; then no
    // skill is looked up.
    if (!visible) return consumed;
    hovered = nullptr;
    int group = 0, index = 0;
    // The index is checked because a cell found by the grid need not have a skill behind it.
    if (mouseAllowed && grid.FindAt(*this, guiManager.mouseX, guiManager.mouseY, group, index) &&
        index < static_cast<int>(groups[group].size()))
        hovered = groups[group][static_cast<size_t>(index)];
    Skill* pointed = hovered;
    if (pointed && pointed->description && guiManager.defaultMemo)
        guiManager.defaultMemo->SetText(pointed->description, kSkillDescriptionColour, true);
    // Any left or right press closes the window, on a skill or beside it; on a skill it activates
    // that skill first. The local copy of the pointer keeps the choice independent of what the
    // calls do to hovered.
    if (guiManager.edgeBits & (GUIManager::kLeftPressed | GUIManager::kRightPressed)) {
        if (Actor* owner = actor; pointed && owner) owner->ActivateSkill(pointed);
        guiManager.ShowWindow(this, false, 0, false);
        return false;
    }
    for (auto& list : groups)
        for (Skill* skill : list)
            if (skill) skill->ResetIcon();
    return consumed;
}

void GUISkill::Render() {
    Actor* owner = actor;
    for (int g = 0; g < IconGrid::kGroups; ++g) {
        if (groups[g].empty()) continue;
        if (GUILabel* label = grid.labels[g]) label->Render();
        for (Skill* skill : groups[g]) {
            if (!skill) continue;
            skill->DrawIcon();
            // The skill's own group, not the display group, indexes activeSkills; the check
            // against 3 keeps the index in range, and a skill of a higher group is not marked as
            // active.
            const bool active = owner && skill->group < 3 && owner->activeSkills[skill->group] == skill;
            if (active && skill->shownIcon) IconGrid::Highlight(skill->shownIcon, kActiveColour);
        }
    }
    // Drawn after all icons, so a skill that is both active and pointed at gets both tints.
    if (Skill* pointed = hovered; pointed && pointed->shownIcon)
        IconGrid::Highlight(pointed->shownIcon, kSkillHoverColour);
}
