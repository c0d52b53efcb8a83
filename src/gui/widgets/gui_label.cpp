// The LABEL widget.
#include "gui/widgets/gui_label.h"

#include <cstring>
#include <string>

#include "foundation/formats/parcon.h"
#include "foundation/formats/key_table.h"

namespace {

// The key a label reads beside a widget's.
constexpr auto kGuiLabelKeys = MakeKeyTable("GUI LABEL", "gui/*",
    "addText");
const KeyTableRegistration kGuiLabelKeysRegistered(kGuiLabelKeys);

}  // namespace

// The qualified call names this class's Clear outright; by this point any derived part is already
// destroyed.
GUILabel::~GUILabel() { GUILabel::Clear(); }

void GUILabel::Clear() {
    // The main text is a member and is only emptied, while the second text is an optional object
    // and is dropped whole.
    text.FreeText();
    secondText.reset();
}

void GUILabel::Load(ParconCursor& cursor) {
    // The text is bound to its window before reading starts, because LoadKeyword hands keys
    // straight to it.
    text.BindToWindow(ownerWindow);
    GUIObject::Load(cursor);
}

bool GUILabel::LoadKeyword(ParconCursor& c) {
    // The main text has first claim on a key, then "addText", then the base widget.
    if (text.LoadKeyword(c, *this)) return true;
    const char* key = c.CurrentText();
    if (!key || std::strcmp(key, kGuiLabelKeys("addText")) != 0) return GUIObject::LoadKeyword(c);
    // A later "addText" replaces an earlier one, even when the new list turns out to hold no text.
    secondText.reset();
    auto added = std::make_unique<GUIText>();
    added->BindToWindow(ownerWindow);
    while (c.Next()) {
        ParconList* list = c.CurrentList();
        if (!list) continue;
        ParconCursor item(list);
        added->LoadKeyword(item, *this);
    }
    // Kept only if it has text, so a null secondText means there is nothing more to draw or lay
    // out.
    if (added->HasText()) secondText = std::move(added);
    return true;
}

std::unique_ptr<GUIObject> GUILabel::Clone() const {
    auto copy = std::make_unique<GUILabel>();
    copy->CopyFrom(*this);
    return copy;
}

void GUILabel::CopyFrom(const GUIObject& source) {
    if (&source == this) return;
    // The base part is copied from any kind of widget; the texts follow only when the source is a
    // label too.
    GUIObject::CopyFrom(source);
    // The kind bit is a cheap test that spares other widgets the dynamic_cast.
    const auto* label = (source.kindBits & kGuiLabelKind) ? dynamic_cast<const GUILabel*>(&source) : nullptr;
    if (!label) return;
    text.CopyFrom(label->text);
    if (label->secondText) secondText = label->secondText->Clone();
}

void GUILabel::DrawText(float dx, float dy) {
    text.Draw(*this, dx, dy);
    if (secondText) secondText->Draw(*this, dx, dy);
}

void GUILabel::DrawImages(float dx, float dy, float alpha) {
    GUIObject::DrawImages(dx, dy, alpha);
    // Drawn after the pictures so the text lies on top of them. alpha goes to the base drawing
    // only.
    DrawText(dx, dy);
}

void GUILabel::Render() {
    GUIObject::Render();
    DrawText(0, 0);
}

void GUILabel::SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) {
    // The base goes first because the texts work from this widget, whose screen geometry must
    // already be up to date.
    GUIObject::SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
    text.UpdateScreen(*this);
    if (secondText) secondText->UpdateScreen(*this);
}

void GUILabel::MoveTo(float newScreenX, float newScreenY) {
    GUIObject::MoveTo(newScreenX, newScreenY);
    // Laid out after the move, since Layout takes this widget as its reference.
    text.Layout(*this);
    if (secondText) secondText->Layout(*this);
}

void GUILabel::SetText(const char* value) { text.SetText(value, *this); }

void GUILabel::SetNumber(int32_t n, bool force) {
    // An unchanged number skips rebuilding the text. SetText does not touch cachedNumber, so after
    // a direct SetText the same number needs force to show again.
    if (n == cachedNumber && !force) return;
    cachedNumber = n;
    SetText(std::to_string(n).c_str());
}

void GUILabel::SetRange(int32_t a, int32_t b, bool collapse, bool force) {
    // Both ends are kept as 16-bit values so that the pair fits into cachedNumber; they should lie
    // within -32768 to 32767.
    const auto low = static_cast<int16_t>(a);
    const auto high = static_cast<int16_t>(b);
    const auto cached = static_cast<uint32_t>(cachedNumber);
    if (low == static_cast<int16_t>(cached & 0xFFFF) && high == static_cast<int16_t>(cached >> 16) && !force) return;
    // The low end takes the lower half and the high end the upper: 3 and 7 give 0x00070003. Going
    // through uint16_t stops a negative low end from filling the upper half with sign bits.
    cachedNumber = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint16_t>(low)) |
                                        static_cast<uint32_t>(static_cast<uint16_t>(high)) << 16);
    // With collapse, 5 and 5 show as "5"; without it, as "5-5".
    if (collapse && low == high) {
        SetText(std::to_string(low).c_str());
    } else {
        SetText((std::to_string(low) + "-" + std::to_string(high)).c_str());
    }
}
