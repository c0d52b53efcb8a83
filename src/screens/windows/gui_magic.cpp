// The magic book window.
#include "screens/windows/gui_magic.h"

#include <algorithm>
#include <cstring>

#include "app/draw/font.h"
#include "app/draw/text_draw.h"
#include "app/shell/key_bindings.h"
#include "characters/actor/actor.h"
#include "foundation/formats/parcon.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_label.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "magic/spells/spell.h"
#include "platform/render/render_device.h"
#include "world/location/shortcut_keys.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of the magic book's window and its group words.
constexpr auto kMagicWindowKeys = MakeKeyTable("GUI GUIMagic", "gui/*",
    "SPELLS",
    "SCROLLS",
    "DEMONS",
    "label",
    "magicSize",
    "magicSpace");
const KeyTableRegistration kMagicWindowKeysRegistered(kMagicWindowKeys);

}  // namespace

namespace {

constexpr uint32_t kCurrentMagicColour = 0x4444FF88u;
constexpr uint32_t kMagicHoverColour = 0x22FFFFFFu;
constexpr uint32_t kKeyCaptionColour = 0xFFFFFFCCu;
constexpr float kKeyCaptionScale = 0.6f;

// The group of a spell form: spells, scrolls, demons; -1 for another form.
int GroupOfForm(uint8_t form) {
    switch (form) {
    case kSpellForm: return 0;
    case kScrollForm: return 1;
    case kDemonForm: return 2;
    default: return -1;
    }
}

// The numbers match those of GroupOfForm, so a caption heads the spells that Layout sorts into the
// same group.
int GroupOfCaption(const char* word) {
    if (IsKey(word, kMagicWindowKeys("SPELLS"))) return 0;
    if (IsKey(word, kMagicWindowKeys("SCROLLS"))) return 1;
    if (IsKey(word, kMagicWindowKeys("DEMONS"))) return 2;
    return -1;
}

// The title, level, school, numbers and requirement lines, shown at the level the actor would cast.
constexpr uint32_t kDescribeMask = 0x01 | 0x04 | 0x10;

}  // namespace

// Four bytes are copied, so the code's storage must hold at least four, and the mask drops the
// last of them on a little-endian machine: the bytes 41 42 43 44 (hex) give 0x434241. HandleInput
// stores a shortcut under this id and Render searches with it, so both must use this function.
int32_t SpellShortcutId(const Spell& spell) {
    uint32_t code = 0;
    std::memcpy(&code, spell.spellCode, sizeof code);
    return static_cast<int32_t>(code & 0xFFFFFFu);
}

GUIMagic::~GUIMagic() { ForgetSpells(); }

// Each listed spell is dereferenced here, so one that is being deleted must have left through
// ForgetSpell before. A link is cleared just when it still points to this book, since another book
// may have listed the spell meanwhile and taken the link over.
void GUIMagic::ForgetSpells() {
    for (auto& group : groups) {
        for (Spell* spell : group)
            if (spell->window == this) spell->window = nullptr;
        group.clear();
    }
    hovered = nullptr;
}

// The spell is compared by address and not read, as it may be half destroyed by now. The flag
// stays set until HandleInput closes the book or Fill lists anew.
void GUIMagic::ForgetSpell(const Spell* spell) {
    for (auto& group : groups) std::erase(group, spell);
    if (hovered == spell) hovered = nullptr;
    spellGone = true;
}

void GUIMagic::Clear() {
    GUIWindow::Clear();
    grid.ForgetLabels();
    ForgetSpells();
}

bool GUIMagic::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (IsKey(key, kMagicWindowKeys("label"))) {
        const int group = GroupOfCaption(c.NextString(true, ""));
        if (group >= 0) grid.LoadLabel(*this, group, c);
        return true;
    }
    if (grid.LoadKeyword(c, kMagicWindowKeys("magicSize"), kMagicWindowKeys("magicSpace"))) return true;
    return GUIWindow::LoadKeyword(c);
}

void GUIMagic::SetScreenSize(int32_t screenW, int32_t screenH, bool withContents) {
    GUIWindow::SetScreenSize(screenW, screenH, withContents);
    grid.UpdateScreenRects(*this);
    // The icons belong to the spells and not to the window's widgets, so they have to be resized
    // separately.
    for (auto& group : groups)
        for (Spell* spell : group) spell->SetIconsScreenSize(screenW, screenH, this);
}

std::unique_ptr<GUIWindow> GUIMagic::Clone() const {
    auto copy = std::make_unique<GUIMagic>();
    copy->CopyFrom(*this);
    return copy;
}

void GUIMagic::CopyFrom(const GUIWindow& source) {
    GUIWindow::CopyFrom(source);
    // Just the grid is taken over from another book: the groups, the actor and the hovered spell
    // stay as they are, and a new clone lists nothing until Fill.
    if (const auto* book = dynamic_cast<const GUIMagic*>(&source)) grid.CopyFrom(*this, book->grid);
}

// Without an owner the list is empty, and HandleInput closes the book if it is shown. The flag is
// reset because a spell lost from an earlier listing would otherwise close the newly filled book
// at its first input pass.
bool GUIMagic::Fill(Actor* owner) {
    closeOnEscape = true;
    std::vector<Spell*> magics;
    if (owner) owner->CollectMagicSpells(magics);
    const bool shown = Layout(magics, owner);
    actor = owner;
    spellGone = false;
    return shown;
}

bool GUIMagic::Layout(const std::vector<Spell*>& magics, Actor* /*owner*/) {
    ForgetSpells();
    for (Spell* spell : magics) {
        const int group = spell ? GroupOfForm(spell->form) : -1;
        if (group < 0) continue;
        spell->UpdateIcon();
        spell->window = this;
        groups[group].push_back(spell);
    }
    for (auto& group : groups)
        std::sort(group.begin(), group.end(), [](const Spell* a, const Spell* b) {
            // The school is compared as a signed byte, so a stored 0xFF counts as -1 and comes
            // before school 0. Spells equal in both school and knowledge may land in either order,
            // as std::sort is not stable.
            const auto schoolA = static_cast<int8_t>(a->school), schoolB = static_cast<int8_t>(b->school);
            if (schoolA != schoolB) return schoolA < schoolB;
            // The knowledge to use it as a scroll: the first level's requirement unless the file names another.
            return a->scrollKnowledge < b->scrollKnowledge;
        });
    int32_t counts[IconGrid::kGroups];
    for (int g = 0; g < IconGrid::kGroups; ++g) counts[g] = static_cast<int32_t>(groups[g].size());
    // The grid places icons by group and index, so the sorting must be finished before this call.
    // HandleInput later uses the index from FindAt on the same lists.
    return grid.Layout(*this, counts, [this](int g, int index, float x, float y) {
        groups[g][static_cast<size_t>(index)]->PlaceIcons(x, y);
    });
}

bool GUIMagic::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    // A listed spell went (the actor, its scroll or its demon with it), or the actor: the book closes
    // here, in the GUI's own pass, where its scripts may run.
    if (visible && (spellGone || !actor)) {
        guiManager.ShowWindow(this, false, 0, false);
        return false;
    }
    const bool consumed = GUIWindow::HandleInput(mouseAllowed, keyboardAllowed);
    // The window's own pass may have hidden the book, for example through Escape; nothing below
    // may then select a spell or hide it again.
    if (!visible) return consumed;
    hovered = nullptr;
    int group = 0, index = 0;
    // The hit is found anew in each pass. An index past the end of the list is refused: with five
    // spells, 0 to 4 count and 5 leaves nothing hovered.
    if (mouseAllowed && grid.FindAt(*this, guiManager.mouseX, guiManager.mouseY, group, index) &&
        index < static_cast<int>(groups[group].size()))
        hovered = groups[group][static_cast<size_t>(index)];
    if (hovered) {
        AssignStruckShortcut(hovered->form, SpellShortcutId(*hovered));
        if (GUIMemo* memo = guiManager.defaultMemo) {
            memo->ClearText();
            hovered->DescribeProperties(memo, kDescribeMask, actor ? actor->SpellLevelBonus() : 0);
        }
    }
    // A press of either button closes the book, even beside the icons or while the mouse is not
    // allowed; then nothing is hovered and the current spell stays. The selection comes first
    // because hiding runs scripts, which might remove the spell or the actor.
    if (guiManager.edgeBits & (GUIManager::kLeftPressed | GUIManager::kRightPressed)) {
        if (hovered && actor) actor->SelectSpell(hovered);
        guiManager.ShowWindow(this, false, 0, false);
        return false;
    }
    for (auto& list : groups)
        for (Spell* spell : list) spell->UpdateIcon();
    return consumed;
}

void GUIMagic::Render() {
    bool filterSet = false;
    const float deviceH = renderDevice ? static_cast<float>(renderDevice->height) : 0.0f;
    for (int g = 0; g < IconGrid::kGroups; ++g) {
        if (groups[g].empty()) continue;
        if (GUILabel* label = grid.labels[g]) label->Render();
        for (Spell* spell : groups[g]) {
            spell->DrawIcon();
            GUIImage* icon = spell->currentIcon;
            if (!icon) continue;
            // The tint is drawn before the key caption, so the caption stays readable on top of
            // it.
            if (actor && actor->activeSpell == spell) IconGrid::Highlight(icon, kCurrentMagicColour);
            const uint8_t key = ShortcutKeyOf(spell->form, SpellShortcutId(*spell));
            const char* caption = key ? GetKeyCaption(key) : nullptr;
            if (!caption || !*caption) continue;
            if (!filterSet) {
                ApplyGuiFilter(true);
                filterSet = true;
            }
            // The caption grows with the screen: at twice the reference height the scale is 0.6 *
            // 2 = 1.2. A reference height of 0 would divide by zero, so the plain 0.6 is used
            // then.
            const float scale = kKeyCaptionScale * (referenceHeight > 0 ? static_cast<float>(screenHeight) /
                                                                           static_cast<float>(referenceHeight)
                                                                     : 1.0f);
            // The caption's top-left corner at the icon's top-left corner (the text draws y upwards).
            const float textHeight = guiFont ? guiFont->GetHeight() * scale : 0.0f;
            DrawTextLine(guiFont, icon->screenX, deviceH - icon->screenY + icon->screenHeight - textHeight, 0.0f, scale,
                         scale, 0.0f, kKeyCaptionColour, caption);
        }
    }
    // Drawn after the loop, the hover tint lies over all icons and captions, and adds to the
    // current spell's tint when both fall on one icon.
    if (hovered && hovered->currentIcon) IconGrid::Highlight(hovered->currentIcon, kMagicHoverColour);
}
