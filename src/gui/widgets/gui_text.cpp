// The text element: its keys, layout inside the widget and drawing.
#include "gui/widgets/gui_text.h"

#include <cstring>

#include "app/draw/font.h"
#include "app/draw/text_draw.h"
#include "foundation/text/checked_format.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/widgets/gui_image.h"
#include "gui/places/gui_object.h"
#include "gui/windows/gui_window.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a widget's text and the words of its alignment.
constexpr auto kGuiTextKeys = MakeKeyTable("GUI text", "gui/*",
    "text",
    "localText",
    "fontOffset",
    "fontSize",
    "fontColor",
    "fontColorDisable",
    "fontColorOver",
    "fontShadow",
    "align",
    "right",
    "center",
    "shiftText");
const KeyTableRegistration kGuiTextKeysRegistered(kGuiTextKeys);

}  // namespace

// Returns false for a key that is not the text's, so the caller can try it elsewhere.
bool GUIText::LoadKeyword(ParconCursor& c, GUIObject& widget) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kGuiTextKeys("text")) == 0) {
        // SetText also lays the text out, with the size, spacing and alignment read so far. Keys
        // that come later affect the position only at the next Layout.
        SetText(c.NextString(true, ""), widget);
    } else if (std::strcmp(key, kGuiTextKeys("localText")) == 0) {
        SetText(localStrings.Get(c.NextString(true, ""), false, nullptr, widget.name.empty() ? nullptr : widget.name.c_str()),
                widget);
    } else if (std::strcmp(key, kGuiTextKeys("fontOffset")) == 0) {
        spacing = c.NextFloat(true, 0.0f);
    } else if (std::strcmp(key, kGuiTextKeys("fontSize")) == 0) {
        size = c.NextFloat(true, 1.0f);
    } else if (std::strcmp(key, kGuiTextKeys("fontColor")) == 0) {
        fontColour = ReadGuiColour(c);
    } else if (std::strcmp(key, kGuiTextKeys("fontColorDisable")) == 0) {
        disabledColour = ReadGuiColour(c);
    } else if (std::strcmp(key, kGuiTextKeys("fontColorOver")) == 0) {
        overColour = ReadGuiColour(c);
    } else if (std::strcmp(key, kGuiTextKeys("fontShadow")) == 0) {
        shadow = c.NextInt(true, 1) != 0;
    } else if (std::strcmp(key, kGuiTextKeys("align")) == 0) {
        const char* word = c.NextString(true, "");
        // Case does not matter here, and any other word means left.
        align = CompareNoCase(word, kGuiTextKeys("right")) == 0    ? kAlignRight
                : CompareNoCase(word, kGuiTextKeys("center")) == 0 ? kAlignCentre
                                                                   : kAlignLeft;
    } else if (std::strcmp(key, kGuiTextKeys("shiftText")) == 0) {
        shiftX = c.NextInt(true, 0);
        shiftY = c.NextInt(true, 0);
    } else {
        return false;
    }
    return true;
}

void GUIText::BindToWindow(const GUIWindow* window) {
    // Without a window the present colours, size and spacing stay.
    if (!window) return;
    fontColour = window->fontColor;
    disabledColour = window->fontColorDisable;
    size = window->fontSize;
    spacing = window->fontOffset;
}

void GUIText::SetText(const char* value, GUIObject& widget) {
    // The old text is dropped before the new one is copied, so value must not point into this
    // element's own text. Null leaves no text at all, while an empty string still counts as one.
    text.reset();
    if (!value) return;
    text = value;
    Layout(widget);
}

std::string GUIText::ShownText() const {
    return text ? CheckedFormat(kMaxFormattedText, text->c_str()) : std::string();
}

void GUIText::Layout(GUIObject& widget) {
    // Without the default font nothing can be measured, and the old position stays.
    if (!guiFont) return;
    const float L = static_cast<float>(widget.left), T = static_cast<float>(widget.top);
    const float R = static_cast<float>(widget.right), B = static_cast<float>(widget.bottom);
    const float H = renderDevice ? static_cast<float>(renderDevice->height) : 0.0f;
    // The font measures with printf rules: the text goes in already checked, as drawing shows it.
    const float w = text ? guiFont->GetTextWidth(spacing, "%s", ShownText().c_str()) * size : 0.0f;
    const float h = guiFont->GetHeight() * size;
    const GUIMarginImage* inner = widget.innerImage.get();
    const float beside = inner ? inner->screenMarginEdge + inner->screenWidth + inner->screenMargin : 0.0f;

    // The alignment is tested as bits, so right wins if centre is set too.
    if (align & kAlignRight) {
        x = R - w;
        if (inner && inner->align == GUIMarginImage::kRight) x -= beside;
    } else if (align & kAlignCentre) {
        // The same as (L + R - w) / 2: for L 100, R 300 and a width of 60 it gives 170, which
        // leaves 70 on each side.
        x = R + ((L - R) - w) / 2;
    } else {
        x = L;
        if (inner && inner->align == GUIMarginImage::kLeft) x += beside;
    }

    if (inner && (inner->align == GUIMarginImage::kTop || inner->align == GUIMarginImage::kBottom)) {
        // Centred in the part of the rectangle the picture leaves free.
        const float G = static_cast<float>(static_cast<int32_t>(inner->screenHeight + inner->screenMargin +
                                                                inner->screenMarginEdge));
        // y counts upwards from the bottom of the screen and marks the lower edge of the text.
        // With T 100, B 200, h 20, G 30 and H 600, a picture at the top gives 425, so the text
        // lies 155 to 175 pixels down, the middle of the free 130 to 200. A picture at the bottom
        // gives 455, the middle of 100 to 170.
        y = inner->align == GUIMarginImage::kTop ? H - (B - (B - T - h - G) * 0.5f)
                                                  : H - (B - (B - T - h - G) * 0.5f - G);
    } else {
        // With the same numbers and no picture above or below, y is 440 and the text lies 140 to
        // 160 pixels down.
        y = H - (B - (B - T - h) * 0.5f);
    }
    // The shifts are scaled with the widget, so they keep their proportion at any screen size. A
    // positive shiftY moves the text up.
    x += static_cast<float>(shiftX) * widget.scaleX;
    y += static_cast<float>(shiftY) * widget.scaleY;
    z = 0;
}

void GUIText::UpdateScreen(GUIObject& widget) {
    if (!guiFont) return;
    // Run this after the widget's rectangle or the text's size has changed: Draw does no layout
    // and relies on the position and filter stored here.
    Layout(widget);
    filter = guiFont->IsScaled(size, size);
}

uint32_t GUIText::ColourFor(GUIObject& widget) const {
    // Zero means "no colour" in each of these tests. The widget's own colour wins over everything,
    // even when it is disabled; the disabled state comes next, so a disabled widget does not show
    // overColour.
    if (const uint32_t own = widget.GetTextColor()) return own;
    if (!widget.enabled) return disabledColour ? disabledColour : fontColour;
    if (overColour && widget.IsSelectedInList()) return overColour;
    return fontColour;
}

void GUIText::Draw(GUIObject& widget, float dx, float dy) {
    if (!text || !guiFont) return;
    ApplyGuiFilter(filter);
    // dy counts downwards while y counts upwards, hence the minus.
    const float ox = x + dx, oy = y - dy;
    if (shadow) {
        // The shadow goes first so that the text covers it. Its offset grows with the widget's
        // scale.
        DrawTextF(guiFont, ox + kShadowOffset * widget.scaleX, oy - kShadowOffset * widget.scaleY, z, size, size,
                  spacing, kShadowColour, text->c_str());
    }
    DrawTextF(guiFont, ox, oy, z, size, size, spacing, ColourFor(widget), text->c_str());
}

void GUIText::CopyFrom(const GUIText& other) {
    if (&other == this) return;
    filter = other.filter;
    text = other.text;
    fontColour = other.fontColour;
    disabledColour = other.disabledColour;
    overColour = other.overColour;
    size = other.size;
    spacing = other.spacing;
    // The position is copied as well, so until its own Layout runs the copy is drawn where the
    // source was.
    x = other.x;
    y = other.y;
    z = other.z;
    align = other.align;
    shiftX = other.shiftX;
    shiftY = other.shiftY;
}

std::unique_ptr<GUIText> GUIText::Clone() const {
    auto copy = std::make_unique<GUIText>();
    copy->CopyFrom(*this);
    return copy;
}
