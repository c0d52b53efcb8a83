#pragma once
// LABEL: a widget with a line of text (and an optional second one from "addText"). Its texts are
// drawn after its pictures, and once more after its children.
//
// Definition keys: the text element's keys (gui_text.h) for the main text; "addText" followed by
// sub-lists of text keys for the second text (a second text that gets no text is dropped); then
// the widget base's keys.

#include <cstdint>
#include <memory>

#include "foundation/text/checked_format.h"
#include "gui/places/gui_object.h"
#include "gui/widgets/gui_text.h"

class GUILabel : public GUIObject {
public:
    // Texts formatted by SetTextF are cut to this many characters.
    static constexpr size_t kMaxFormattedLabel = 1023;

    GUILabel() { kindBits |= kGuiLabelKind; }
    ~GUILabel() override;

    // Frees both texts; the base's pictures and name stay.
    void Clear() override;
    // The window's font defaults first, so the widget's own keys override them.
    void Load(ParconCursor& cursor) override;
    bool LoadKeyword(ParconCursor& cursor) override;
    std::unique_ptr<GUIObject> Clone() const override;
    void CopyFrom(const GUIObject& source) override;
    // The base, then the texts once more: a label's texts are drawn twice.
    void Render() override;
    // The pictures, then the texts (the picture alpha does not reach the texts).
    void DrawImages(float dx, float dy, float alpha) override;
    void SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) override;
    void MoveTo(float newScreenX, float newScreenY) override;
    virtual void DrawText(float dx, float dy);

    // Null clears the main text.
    void SetText(const char* value);
    template <typename... Args>
    void SetTextF(const char* format, Args... args) {
        SetText(CheckedFormat(kMaxFormattedLabel, format, args...).c_str());
    }
    // The number in decimal; nothing when it is the number shown last, unless forced.
    void SetNumber(int32_t n, bool force);
    // "a-b", or a alone when collapse is set and a equals b. Both are taken as 16-bit values and
    // compared with the pair shown last.
    void SetRange(int32_t a, int32_t b, bool collapse, bool force);

    GUIText text;
    std::unique_ptr<GUIText> secondText;
    int32_t cachedNumber = 0;  // SetRange keeps a in the low half and b in the high half
};
