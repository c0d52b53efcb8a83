// The scrollable base, the scroll bar and its elements.
#include "screens/widgets/gui_scrollable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/shell/frame_loop.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_image_math.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "platform/path_resolver.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a scroll bar and the words of its direction.
constexpr auto kScrollableKeys = MakeKeyTable("GUI SCROLL_BAR", "gui/*",
    "scrollBar",
    "type",
    "VERTICAL",
    "HORIZONTAL",
    "owner",
    "posA",
    "sizeA",
    "button_up",
    "button_down",
    "indicator",
    "val",
    "valMin",
    "valMax",
    "scrollStart",
    "scrollInterval");
const KeyTableRegistration kScrollableKeysRegistered(kScrollableKeys);

}  // namespace

// --- Scrollable base ---

bool GUIScrollable::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key || std::strcmp(key, kScrollableKeys("scrollBar")) != 0) return GUIButton::LoadKeyword(c);
    if (ownerWindow) {
        GUIObject* made = ownerWindow->CreateWidget(c, "SCROLL_BAR");
        // The cast also covers a null result and a widget of another class; neither is attached.
        if (auto* bar = dynamic_cast<GUIScrollBar*>(made)) AttachScrollBar(bar);
    }
    return true;
}

std::unique_ptr<GUIObject> GUIScrollable::Clone() const {
    auto copy = std::make_unique<GUIScrollable>();
    copy->CopyFrom(*this);
    return copy;
}

// The bar links are not taken over from the source. A bar has one owner, so a copy sharing it
// would hold a bar that scrolls another widget.
void GUIScrollable::CopyFrom(const GUIObject& source) { GUIButton::CopyFrom(source); }

// Links both sides: the slot for the bar's direction here and the owner in the bar. The slot
// follows from the type at the time of the call, so a bar must have its type before it is
// attached.
bool GUIScrollable::AttachScrollBar(GUIScrollBar* bar) {
    if (!bar) return false;
    if (bar->type == GUIScrollBar::kVertical) {
        verticalBar = bar;
    } else if (bar->type == GUIScrollBar::kHorizontal) {
        horizontalBar = bar;
    } else {
        return false;
    }
    bar->owner = this;
    return true;
}

// --- Elements ---

void GUIScrollBarElement::OnClick() { GUIButton::OnClick(); }

void GUIScrollBarElement::OnDown() {
    GUIButton::OnDown();
    // The element only reports the press. The bar decides what it means by comparing the pointer
    // with its three slots.
    if (bar) bar->OnElementDown(this);
}

void GUIScrollBarElement::OnUp() {
    GUIButton::OnUp();
    if (bar) bar->OnElementUp(this);
}

// --- Scroll bar: definition ---

GUIScrollBar::~GUIScrollBar() {
    // Each element goes through DropElement, so the window forgets it before it is destroyed.
    for (std::unique_ptr<GUIScrollBarElement>* slot : {&buttonUp, &buttonDown, &indicator}) DropElement(*slot);
}

void GUIScrollBar::DropElement(std::unique_ptr<GUIScrollBarElement>& slot) {
    // Cleared before the element is destroyed, as Scroll and UpdateElementImages still compare
    // against this pointer.
    if (pressedElement == slot.get()) pressedElement = nullptr;
    // Elements are loaded with the window, so a "default" key may have left the window holding on
    // to one.
    if (slot && ownerWindow) ownerWindow->ForgetWidget(slot.get());
    slot.reset();
}

void GUIScrollBar::LoadElement(std::unique_ptr<GUIScrollBarElement>& slot, ParconCursor& c) {
    // The old element goes first, so a repeated key replaces it. The slot stays empty until the
    // new one is completely loaded.
    DropElement(slot);
    auto element = std::make_unique<GUIScrollBarElement>();
    // The window and the bar are set before Load, so both are in place while the definition is
    // read.
    element->ownerWindow = ownerWindow;
    element->bar = this;
    element->Load(c);
    slot = std::move(element);
}

void GUIScrollBar::DetachFromOwner() {
    if (!owner) return;
    // A slot is cleared only if it still holds this bar; another bar attached there in the
    // meantime is kept.
    if (owner->verticalBar == this) owner->verticalBar = nullptr;
    if (owner->horizontalBar == this) owner->horizontalBar = nullptr;
    owner = nullptr;
}

bool GUIScrollBar::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return GUIButton::LoadKeyword(c);
    if (std::strcmp(key, kScrollableKeys("type")) == 0) {
        const char* word = c.NextString(true, "");
        // Case does not matter here. Any other word leaves the type as it was.
        if (CompareNoCase(word, kScrollableKeys("VERTICAL")) == 0) {
            type = kVertical;
        } else if (CompareNoCase(word, kScrollableKeys("HORIZONTAL")) == 0) {
            type = kHorizontal;
        }
    } else if (std::strcmp(key, kScrollableKeys("owner")) == 0) {
        const char* ownerName = c.NextString(true, "");
        // The old link is dropped before the search, so a name that is not found leaves the bar
        // without an owner. The search runs at once, so the owner must already be in the window,
        // and \"type\" has to come before \"owner\".
        DetachFromOwner();
        // By class as well: copies keep their source's kind bits.
        auto* found = dynamic_cast<GUIScrollable*>(ownerWindow ? ownerWindow->FindWidget(ownerName, kGuiScrollableKind)
                                                               : nullptr);
        if (found) {
            owner = found;
            owner->AttachScrollBar(this);
        }
    } else if (std::strcmp(key, kScrollableKeys("posA")) == 0) {
        posA[0] = c.NextInt(true, 0);
        posA[1] = c.NextInt(true, 0);
    } else if (std::strcmp(key, kScrollableKeys("sizeA")) == 0) {
        sizeA[0] = c.NextInt(true, 0);
        sizeA[1] = c.NextInt(true, 0);
    } else if (std::strcmp(key, kScrollableKeys("button_up")) == 0) {
        LoadElement(buttonUp, c);
    } else if (std::strcmp(key, kScrollableKeys("button_down")) == 0) {
        LoadElement(buttonDown, c);
    } else if (std::strcmp(key, kScrollableKeys("indicator")) == 0) {
        LoadElement(indicator, c);
    } else if (std::strcmp(key, kScrollableKeys("val")) == 0) {
        // The value is not limited here because valMin and valMax may follow later in the
        // definition. OnLoaded does it once all are known.
        val = c.NextFloat(true, 0.0f);
    } else if (std::strcmp(key, kScrollableKeys("valMin")) == 0) {
        valMin = c.NextFloat(true, 0.0f);
    } else if (std::strcmp(key, kScrollableKeys("valMax")) == 0) {
        valMax = c.NextFloat(true, 1.0f);
    } else if (std::strcmp(key, kScrollableKeys("scrollStart")) == 0) {
        // Measured in the same unit as frameTime, like scrollInterval. StepCount combines the two.
        scrollStart = c.NextFloat(true, 0.25f);
    } else if (std::strcmp(key, kScrollableKeys("scrollInterval")) == 0) {
        scrollInterval = c.NextFloat(true, 0.1f);
    } else {
        return GUIButton::LoadKeyword(c);
    }
    return true;
}

void GUIScrollBar::OnLoaded() {
    GUIButton::OnLoaded();
    // The upper limit is raised first, since std::clamp requires a lower limit that does not
    // exceed the upper one. With valMin 5 and valMax 2 both valMax and val end up as 5.
    valMax = std::max(valMax, valMin);
    val = std::clamp(val, valMin, valMax);
}

// --- Scroll bar: placement and drawing ---

void GUIScrollBar::FitImages(int32_t referenceWidth, int32_t referenceHeight) {
    GUIButton::FitImages(referenceWidth, referenceHeight);
    for (GUIScrollBarElement* e : {buttonUp.get(), buttonDown.get(), indicator.get()})
        if (e) e->FitImages(referenceWidth, referenceHeight);
}

void GUIScrollBar::OnOwnerChanged() {
    // The elements are held by the bar itself, so a change of window has to be passed on to them.
    for (GUIScrollBarElement* e : {buttonUp.get(), buttonDown.get(), indicator.get()})
        if (e) e->ownerWindow = ownerWindow;
}

void GUIScrollBar::SetScreenSize(int32_t screenW, int32_t screenH, int32_t referenceWidth, int32_t referenceHeight) {
    GUIButton::SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
    const float windowLeft = ownerWindow ? ownerWindow->scaledX : 0.0f;
    const float windowTop = ownerWindow ? ownerWindow->scaledY + ownerWindow->scaledHeight : 0.0f;
    // The track is placed like a widget: x from the window's left, its bottom edge y downwards.
    trackLeft = TruncateToInt32(static_cast<float>(posA[0]) * scaleX + windowLeft);
    // The result counts downwards from the top of the screen. With a screen height of 600, a
    // window top of 500, posA y of 200 and scale 1 it is 600 - (500 - 200) = 300.
    trackBottom = TruncateToInt32(static_cast<float>(screenH) - (windowTop - static_cast<float>(posA[1]) * scaleY));
    trackWidth = TruncateToInt32(static_cast<float>(sizeA[0]) * scaleX);
    trackHeight = TruncateToInt32(static_cast<float>(sizeA[1]) * scaleY);
    trackRect[0] = trackLeft;
    // The rectangle includes its last pixels, hence the added and subtracted ones. A bottom of 300
    // and a height of 101 give a top of 200.
    trackRect[1] = trackBottom - trackHeight + 1;
    trackRect[2] = trackLeft + trackWidth - 1;
    trackRect[3] = trackBottom;
    for (GUIScrollBarElement* e : {buttonUp.get(), buttonDown.get(), indicator.get()})
        if (e) e->SetScreenSize(screenW, screenH, referenceWidth, referenceHeight);
    // Must come last: the thumb's place depends on the new track and on the thumb's own new size.
    UpdateIndicator();
}

// From 0 to 10 with the current position 4, the share is 1 - 6 / 10 = 0.4, which is then mapped
// onto valMin to valMax. A position past the last counts as the last; the current one is expected
// not to lie before the first.
void GUIScrollBar::SetFromRange(float first, float last, float current) {
    // A range of one position (a one-row list) puts the thumb at its start instead of dividing by
    // zero.
    const float share = last > first ? 1.0f - (last - std::min(current, last)) / (last - first) : 0.0f;
    val = valMin + share * (valMax - valMin);
    UpdateIndicator();
}

void GUIScrollBar::UpdateIndicator() {
    // Equal limits would divide by zero below, so the thumb stays where it is.
    if (!indicator || valMin == valMax) return;
    // The thumb travels the track's length minus its own. For a horizontal track at 100, 200 wide,
    // with a thumb of 20, the middle value gives 100 + 180 * 0.5 = 190.
    const float t = (val - valMin) / (valMax - valMin);
    if (type == kHorizontal) {
        indicator->MoveTo(static_cast<float>(trackLeft) + (static_cast<float>(trackWidth) - indicator->screenWidth) * t,
                          indicator->screenY);
    } else {
        // At t = 0 the thumb touches the top of the track, at 1 its bottom.
        indicator->MoveTo(indicator->screenX, static_cast<float>(trackBottom) -
                                                  (static_cast<float>(trackHeight) - indicator->screenHeight) * (1.0f - t));
    }
}

void GUIScrollBar::Render() {
    // The bar is drawn first and the elements over it, the thumb last.
    GUIButton::Render();
    for (GUIScrollBarElement* e : {buttonUp.get(), buttonDown.get(), indicator.get()})
        if (e) e->Render();
}

void GUIScrollBar::UpdateElementImages() {
    for (GUIScrollBarElement* e : {buttonUp.get(), buttonDown.get(), indicator.get()}) {
        if (!e) continue;
        const char* shown;
        // While an element is pressed, the other ones show \"off\" even under the mouse.
        if (pressedElement) {
            shown = e == pressedElement ? "pushed" : "off";
        } else {
            // The thumb lights up with the mouse anywhere on the track, the two buttons only when
            // the mouse is over them.
            const bool lit = e == indicator.get() ? mouseInTrack : e->over;
            shown = lit ? "selected" : "off";
        }
        e->images.SetAlpha(shown, 255, 0.0f, false);
    }
}

void GUIScrollBar::OnChangeOver() {
    UpdateElementImages();
    GUIObject::OnOver();
}

// --- Scroll bar: input ---

void GUIScrollBar::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    GUIButton::HandleInput(mouseAllowed, keyboardAllowed);
    mouseInTrackBefore = mouseInTrack;
    const int32_t mx = guiManager.mouseX;
    const int32_t my = guiManager.mouseY;
    // The track counts as hit only while the bar itself is under the mouse. The edges are
    // inclusive, matching trackRect.
    mouseInTrack = over && mx >= trackRect[0] && mx <= trackRect[2] && my >= trackRect[1] && my <= trackRect[3];
    // Runs before the elements get their input, so a press they report below is first timed in the
    // next pass.
    Scroll(static_cast<float>(frameTime));
    for (GUIScrollBarElement* e : {buttonUp.get(), buttonDown.get(), indicator.get()})
        if (e) e->HandleInput(mouseAllowed, keyboardAllowed);
    // Done again after the elements' input, as their hover state may have changed in this pass.
    UpdateElementImages();
}

void GUIScrollBar::OnDown() {
    GUIButton::OnDown();
    // A press anywhere on the track is treated as a press on the thumb, so the owner scrolls to
    // the mouse at once and the drag goes on from there.
    if (indicator && mouseInTrack) {
        OnElementDown(indicator.get());
        // The release then reaches the thumb's OnUp, which ends the drag.
        indicator->leftPressed = true;
    }
}

void GUIScrollBar::OnUp() { GUIButton::OnUp(); }

void GUIScrollBar::OnElementDown(GUIScrollBarElement* element) {
    // Must be set before the Scroll call below, which returns at once when nothing is pressed.
    pressedElement = element;
    heldTime = 0.0f;
    // The press itself sends its step now. Minus the frame time: the next Scroll brings the held
    // time back to zero, and repeats count from there. The press is told apart by this flag, not
    // by a held time of zero, which the held time passes through once more after the press.
    pressing = true;
    Scroll(-static_cast<float>(frameTime));
    pressing = false;
    OnChangeOver();
}

void GUIScrollBar::OnElementUp(GUIScrollBarElement* element) {
    // Only the release of the pressed element ends the hold; another element's release leaves it
    // in force.
    if (element == pressedElement) {
        pressedElement = nullptr;
        heldTime = 0.0f;
    }
    // After the pressed element's own release this returns at once. If another element is still
    // held, its held time goes back by one frame, which cannot produce a button step.
    Scroll(-static_cast<float>(frameTime));
    OnChangeOver();
}

// The total number of repeats due after a held time of t. With a start of 0.25 and an interval of
// 0.1, t = 0.3 gives 0 and t = 0.56 gives 3, so the first repeat comes at about 0.35.
int32_t GUIScrollBar::StepCount(float t) const {
    // An interval of zero or less means no repeats and avoids the division. The step of the press
    // itself is still sent.
    if (scrollInterval <= 0.0f) return 0;
    const float quotient = (t - scrollStart) / scrollInterval;
    return quotient < 0.0f ? 0 : TruncateToInt32(quotient);
}

void GUIScrollBar::Scroll(float dt) {
    if (!pressedElement || !owner) return;
    const float previous = heldTime;
    heldTime += dt;
    // The held time runs on for each type, but only a vertical bar scrolls its owner.
    if (type != kVertical) return;
    if (pressedElement == buttonUp.get() || pressedElement == buttonDown.get()) {
        // The difference of two totals, so a long frame sends all the steps that fell into it.
        // Going from 0.3 to 0.56 with the values above sends 3 at once.
        const int32_t steps = pressing ? 1 : StepCount(heldTime) - StepCount(previous);
        // A negative dt can make the difference negative; nothing is scrolled back then.
        if (steps <= 0) return;
        if (pressedElement == buttonDown.get()) {
            owner->ScrollDown(steps);
        } else {
            owner->ScrollUp(steps);
        }
    } else if (pressedElement == indicator.get()) {
        // The thumb's centre follows the mouse. A thumb that fills the track leaves no way to move
        // it: the owner is sent the start instead of a division by zero or less.
        const float thumb = indicator->screenHeight;
        // The range of mouse positions the thumb's centre can follow. With a track of 101 and a
        // thumb of 20 it is 80; a mouse 50 below the top gives (50 - 10) / 80 = 0.5.
        const float divisor = static_cast<float>(trackHeight) - 1.0f - thumb;
        const float fraction =
            divisor > 0.0f ? (static_cast<float>(guiManager.mouseY - trackRect[1]) - thumb * 0.5f) / divisor : 0.0f;
        // The fraction is not limited: a mouse above the track gives a value below 0, one beneath
        // it a value above 1. The thumb is not moved here; that happens in UpdateIndicator once
        // the bar gets a new value through SetFromRange.
        owner->ScrollTo(fraction);
    }
}
