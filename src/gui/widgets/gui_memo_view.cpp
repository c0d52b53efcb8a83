// The MEMO widget: layout, drawing, input, scrolling and rolling.
#include "gui/widgets/gui_memo.h"

#include <algorithm>
#include <cmath>

#include "app/view/background.h"
#include "app/draw/font.h"
#include "app/shell/frame_loop.h"
#include "app/draw/text_draw.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/widgets/gui_image.h"
#include "platform/render/render_device.h"

namespace {

// Shadows sit two pixels right of and below the text, black at the line's share of 153 alpha.
constexpr float kShadowShift = 2.0f;
constexpr uint32_t kShadowAlpha = 153;

}  // namespace

void GUIMemo::Layout() {
    // EnsureFont stands first so that even an empty memo picks up the default font. On this early
    // return relayout stays as it was, and Render uses that to skip the lines.
    if (!EnsureFont() || lines.empty()) return;
    const float H = font->GetHeight();
    const float lineH = H * fontSize;
    const float gap = lineSpace * scaleY;
    const float boxH = screenHeight;
    const int32_t N = static_cast<int32_t>(lines.size());
    float T = 0;
    if (!mixedSizes) {
        // n lines need n heights but only n - 1 gaps, so one gap is added to the box before
        // dividing. With lineH 20, gap 4 and a box of 100, 104 / 24 gives 4 lines, which take 92.
        // If height and gap together are not positive, all lines count as fitting.
        lineCapacity = lineH + gap > 0 ? static_cast<int32_t>((gap + boxH) / (lineH + gap)) : N;
        firstLine = std::max(std::min(firstLine, N - 1), 0);
        shownLines = std::max(std::min(lineCapacity, N - firstLine), 0);
        // With 10 lines and 4 of them shown from the top, the last useful first line is 6.
        maxFirstLine = std::max(N - shownLines, 0);
        T = static_cast<float>(shownLines) * lineH + static_cast<float>(shownLines - 1) * gap;
    } else {
        lineCapacity = N;
        firstLine = std::max(std::min(firstLine, N - 1), 0);
        auto sizeOf = [this](const MemoLine& line) { return line.size > 0 ? line.size : fontSize; };
        // The first line is shown even when it is taller than the box; later ones are added while
        // they fit. With a font height of 20, gap 4, box 70 and sizes 1, 2, 1, the sum goes 20,
        // 64, and stops before 88, so 2 lines are shown.
        T = H * sizeOf(lines[static_cast<size_t>(firstLine)]);
        shownLines = 1;
        for (int32_t i = firstLine + 1; i < N; ++i) {
            const float next = T + gap + H * sizeOf(lines[static_cast<size_t>(i)]);
            if (next > boxH) break;
            T = next;
            ++shownLines;
        }
        maxFirstLine = N;
    }
    T += 2;
    // The roll target is chosen only when the lines changed. UpdateRoll also calls this method
    // while it moves, and normally relayout is false then, so the movement does not disturb its
    // own target.
    if (relayout && rollTime != 0.0f) {
        // A memo filled to its capacity opens to the full box, one with fewer lines only to the
        // height of its text.
        float wanted = mixedSizes ? T : shownLines >= lineCapacity ? boxH : shownLines > 0 ? T : 0.0f;
        wanted = std::max(wanted, rollMinScreen);
        // An unchanged target is left alone, otherwise each new layout would start the delay
        // again.
        if (wanted != rollTarget) {
            if (wanted >= rollHeight) {
                ResetRoll(wanted);  // grows at once; the delay starts again
            } else {
                SetRollTarget(wanted);
            }
        }
    }
    const bool rolling = rollTime != 0.0f;
    const float top_ = static_cast<float>(top), bottom_ = static_cast<float>(bottom);
    // c runs downwards from the top of the screen, while line.y is counted upwards from the
    // bottom.
    float c = top_;
    if (alignV == kAlignCentre) {
        c = top_ + ((bottom_ - top_) - T) * 0.5f;
        if (rolling) c += (boxH - rollHeight) * 0.5f - 2 * scaleY;
    } else if (alignV == kAlignBottom) {
        c = top_ + ((bottom_ - top_) - T) * 0.5f;
    } else if (rolling) {
        // The text starts where the visible part starts. With a box of 100 rolled to 70, that is
        // 30 pixels below the top, the same shift ApplyRollOffset gives the pictures.
        c += boxH - rollHeight;
    }
    const float screenH = renderDevice ? static_cast<float>(renderDevice->height) : 0.0f;
    const GUIMarginImage* inner = innerImage.get();
    // The room the inner picture takes with both its margins. It moves the text only when the
    // picture stands on the side the text is aligned to.
    const float beside = inner ? inner->screenMarginEdge + inner->screenWidth + inner->screenMargin : 0.0f;
    for (int32_t i = firstLine; i < firstLine + shownLines; ++i) {
        MemoLine& line = lines[static_cast<size_t>(i)];
        const float size = line.size > 0 ? line.size : fontSize;
        // Left-aligned lines need no width.
        auto width = [&] { return (line.wide ? MeasureWide(line.wideText.c_str()) : MeasureText(line.text)) * size; };
        if (alignH == kAlignRight) {
            line.x = static_cast<float>(right) - width();
            if (inner && inner->align == GUIMarginImage::kRight) line.x -= beside;
        } else if (alignH == kAlignCentre) {
            line.x = (static_cast<float>(left + right) - width()) / 2;
        } else {
            line.x = static_cast<float>(left);
            if (inner && inner->align == GUIMarginImage::kLeft) line.x += beside;
        }
        // The line's height is added before y is taken, so y is its lower edge. From a top of 100,
        // with height 20, gap 4 and a screen of 600, the first two lines get 480 and 456. Rounding
        // up keeps them on whole pixels.
        c += H * size;
        line.y = std::ceil(screenH - c);
        line.z = 0;
        c += gap;
    }
    if (verticalBar) verticalBar->SetVisible(!mixedSizes && N > lineCapacity);
    relayout = false;
}

void GUIMemo::Render() {
    if (relayout) Layout();
    if (bkgCol != 0) {
        // While the memo is rolled, drawOffsetY is its hidden part, so this is the height still in
        // view and the box never covers more than that.
        const float visibleH = screenHeight - images.drawOffsetY;
        float boxHeight = (background.viewVisible ? bkgHeight1 : bkgHeight2) * scaleY;
        if (boxHeight == 0 || boxHeight >= visibleH) boxHeight = visibleH;
        // A visible height of 0 (a memo rolled in all the way) asks for the box's own height, as 0
        // always does.
        if (renderDevice) renderDevice->SetTexture(0, 0);
        DrawBox(bkgCol, boxHeight);
    }
    float pictureOffset = 0;
    if (imgInOnLines && innerImage) {
        // The inner picture is drawn on the lines, not in its own place.
        std::unique_ptr<GUIMarginImage> inner = std::move(innerImage);
        GUIScrollable::Render();
        // The picture must be back before the lines below read its height, and before the next
        // Layout needs its margins.
        innerImage = std::move(inner);
        if (font) {
            const float R = std::round((font->GetHeight() * fontSize - innerImage->screenHeight) * 0.5f);
            pictureOffset = std::trunc(R + 0.001f);
        }
    } else {
        GUIScrollable::Render();
    }
    // relayout is still set here when Layout had no font or no lines, and then there are no valid
    // positions to draw at.
    if (!font || relayout) return;
    ApplyGuiFilter(fontScaled);
    const float screenH = renderDevice ? static_cast<float>(renderDevice->height) : 0.0f;
    for (int32_t i = firstLine; i < firstLine + shownLines && i < static_cast<int32_t>(lines.size()); ++i) {
        const MemoLine& line = lines[static_cast<size_t>(i)];
        const float size = line.size > 0 ? line.size : fontSize;
        if (imgInOnLines && line.image) {
            GUIImage& picture = *line.image;
            // The picture is placed from the top of the screen, so line.y is turned round again.
            // Its horizontal place is its own and does not follow the text.
            picture.DrawAt(picture.screenX, screenH - line.y - pictureOffset, static_cast<int32_t>(picture.screenWidth),
                           static_cast<int32_t>(picture.screenHeight), 1.0f, false, 0);
        }
        auto draw = [&](float x, float y, uint32_t colour) {
            if (line.wide) {
                DrawWideText(font, x, y, line.z, size, size, fontOffset, colour, line.wideText.c_str());
            } else {
                DrawTextF(font, x, y, line.z, size, size, fontOffset, colour, line.text.c_str());
            }
        };
        if (fontShadow) {
            // The shadow fades with its line: a line alpha of 128 gives 153 * 128 / 255 = 76. It
            // is drawn before the text so that the text covers it.
            const uint32_t alpha = kShadowAlpha * (line.colour >> 24) / 255;
            draw(line.x + kShadowShift, line.y - kShadowShift, alpha << 24);
        }
        draw(line.x, line.y, line.colour);
    }
}

void GUIMemo::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    // The roll advances by one frameTime per call, so calling this twice in a frame would double
    // its speed. Roll and layout come before the base so that it works with the current state.
    UpdateRoll();
    if (relayout) Layout();
    GUIScrollable::HandleInput(mouseAllowed, keyboardAllowed);
}

void GUIMemo::SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) {
    GUIScrollable::SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
    if (rollTime != 0.0f) {
        // rollMinScreen is in pixels and depends on scaleY, so it is worked out again after the
        // base has set the new scale. The memo closes to that minimum first; the Layout below then
        // opens it to fit its lines.
        ApplyRollMinimum();
        ResetRoll(rollMinScreen);
    }
    relayout = true;
    Layout();
    // Must follow Layout, which may only now have given the memo its font.
    fontScaled = font && font->IsScaled(fontSize, fontSize);
}

void GUIMemo::MoveTo(float newScreenX, float newScreenY) {
    GUIScrollable::MoveTo(newScreenX, newScreenY);
    // Line positions are screen coordinates, so they are worked out again after a move.
    Layout();
}

void GUIMemo::OnWheelUp() {
    GUIScrollable::OnWheelUp();
    // Three lines per wheel step, but no more than the memo can show, so a small memo does not
    // skip lines unseen.
    ScrollUp(std::min(lineCapacity, 3));
}

void GUIMemo::OnWheelDown() {
    GUIScrollable::OnWheelDown();
    ScrollDown(std::min(lineCapacity, 3));
}

bool GUIMemo::AttachScrollBar(GUIScrollBar* bar) {
    if (!GUIScrollable::AttachScrollBar(bar)) return false;
    relayout = true;
    return true;
}

int32_t GUIMemo::ScrollUp(int32_t n) {
    if (mixedSizes) return 0;
    // The step is cut to the lines left above, and the result tells how far it really went: 3
    // lines asked for at firstLine 2 move 2. Zero or negative requests change nothing.
    n = std::min(n, firstLine);
    if (n <= 0) return 0;
    firstLine -= n;
    relayout = true;
    SetBar(0.0f, static_cast<float>(maxFirstLine), static_cast<float>(firstLine));
    return n;
}

int32_t GUIMemo::ScrollDown(int32_t n) {
    if (mixedSizes) return 0;
    // At firstLine 5 with a maximum of 6, a request for 3 moves 1 line.
    n = std::min(n, maxFirstLine - firstLine);
    if (n <= 0) return 0;
    firstLine += n;
    relayout = true;
    SetBar(0.0f, static_cast<float>(maxFirstLine), static_cast<float>(firstLine));
    return n;
}

float GUIMemo::ScrollTo(float fraction) {
    if (mixedSizes) return 0.0f;
    // A fraction that is no number (a thumb without room to move) means the start.
    if (!std::isfinite(fraction)) fraction = 0.0f;
    const int32_t line = std::clamp(static_cast<int32_t>(static_cast<float>(maxFirstLine) * fraction), 0, maxFirstLine);
    if (line != firstLine) {
        firstLine = line;
        relayout = true;
        SetBar(0.0f, static_cast<float>(maxFirstLine), static_cast<float>(firstLine));
    }
    return fraction;
}

void GUIMemo::ApplyRollOffset() { images.drawOffsetY = rollTime != 0.0f ? screenHeight - rollHeight : 0.0f; }

void GUIMemo::UpdateRoll() {
    if (rollTime == 0.0f || rollTarget == rollHeight) return;
    float dt = static_cast<float>(frameTime);
    if (rollDelayLeft != 0.0f) {
        rollDelayLeft -= dt;
        if (rollDelayLeft >= 0.0f) return;
        // The part of the frame that goes past the delay is already used for moving: with 0.01
        // seconds of delay left and a frame of 0.03, 0.02 remain.
        dt = -rollDelayLeft;
        rollDelayLeft = 0.0f;
    }
    // A full roll is the memo's own height (reference units) less its minimum, in rollTime seconds.
    const float step = (height - rollMin) * scaleY * dt / rollTime;
    // The height stops exactly on the target, which is what lets the equality test at the top end
    // the roll.
    rollHeight = rollTarget > rollHeight ? std::min(rollHeight + step, rollTarget) : std::max(rollHeight - step, rollTarget);
    Layout();
    ApplyRollOffset();
}

void GUIMemo::ResetRoll(float height) {
    // The parameter hides the member height. Height and target become equal, so nothing moves, and
    // the delay set below starts to run only when a different target is given.
    rollHeight = rollTarget = height;
    rollDelayLeft = rollDelay;
    ApplyRollOffset();
}

void GUIMemo::ApplyRollMinimum() {
    rollMinScreen = std::max(rollMin, rollDynMin) * scaleY;
    rollTarget = std::max(rollTarget, rollMinScreen);
    // A memo below the new minimum is lifted at once, without an animation; a higher one keeps its
    // height.
    if (rollHeight < rollMinScreen) {
        rollHeight = rollMinScreen;
        ApplyRollOffset();
    }
}

void GUIMemo::SetRollMinimum(float minimum) {
    // Never more than the memo's own height: the roll stays inside its rectangle.
    rollDynMin = std::min(minimum, height);
    ApplyRollMinimum();
    // With no delay left, a pending movement goes on at the next UpdateRoll.
    rollDelayLeft = 0.0f;
}
