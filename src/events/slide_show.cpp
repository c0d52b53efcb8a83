#include "events/slide_show.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "app/draw/text_table.h"
#include "app/shell/frame_loop.h"
#include "foundation/draw/basic_draw.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/system/keyboard.h"
#include "foundation/system/mouse.h"
#include "foundation/formats/key_table.h"
#include "foundation/formats/parcon.h"
#include "game/session/game_session.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "platform/path_resolver.h"
#include "platform/render/render_device.h"

namespace {

constexpr int kKeySpace = 32;
constexpr uint32_t kImageSlideFlags = 5;  // the picture takes the screen's width, proportions kept

// A float of 0..1 as a colour byte: times 255, clamped and truncated.
uint32_t ColourByte(float value) {
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f)) return 0;
    return scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled);
}

// One hexadecimal value, or red, green, blue (and alpha when allowed) as floats in 0..1; a missing
// alpha is 1.
uint32_t ReadColour(ParconCursor& cursor, bool withAlpha) {
    const int32_t values = cursor.list ? cursor.list->count - 1 : 0;
    if (values == 1) return static_cast<uint32_t>(cursor.NextIntBase(16, true, 0));
    const uint32_t r = ColourByte(cursor.NextFloat(true, 0.0f));
    const uint32_t g = ColourByte(cursor.NextFloat(true, 0.0f));
    const uint32_t b = ColourByte(cursor.NextFloat(true, 0.0f));
    const uint32_t a = withAlpha ? ColourByte(cursor.NextFloat(false, 1.0f)) : 255u;
    return a << 24 | r << 16 | g << 8 | b;
}

// The keys of a slide show's file, and those of each slide.
constexpr auto kSlideShowKeys = MakeKeyTable("slide show", "gui/slides/*", "slideImg", "slideMovie", "slideEmpty",
    "slideShowTime", "slideFadeTime", "fadeColor", "bkgColor", "canBreak", "after");
const KeyTableRegistration kSlideShowKeysRegistered(kSlideShowKeys);
constexpr auto kSlideKeys = MakeKeyTable("slide", "gui/slides/*", "breakAfterShow", "showTime", "fadeTime", "text");
const KeyTableRegistration kSlideKeysRegistered(kSlideKeys);
// What follows a show, in the order of their numbers from 1.
constexpr auto kAfterWords = MakeKeyTable("slide show after", "gui/slides/*", "GUI", "TRN", "QUIT_GAME",
    "QUIT_GAME_NOW", "END_GAME", "MENU", "BEGIN_GAME");
const KeyTableRegistration kAfterWordsRegistered(kAfterWords);

uint8_t AfterActionFromWord(const char* word) {
    for (size_t i = 0; word && i < kAfterWords.words.size(); ++i)
        if (std::strcmp(word, kAfterWords.words[i]) == 0) return static_cast<uint8_t>(i + 1);
    return kAfterNone;
}

// Paths from definition files stay inside the data folders; a refused one is reported.
bool SafePath(const char* path, const char* what) {
    if (path && IsSafeGamePath(path)) return true;
    debugLog->Printf("Slide show: %s refused: the path leaves the data folders: %s\n", what, path ? path : "");
    return false;
}

// The after-action of a window or menu page, run once the show's window has closed, after the end
// callback the show was started with.
struct AfterClose {
    uint8_t action = kAfterNone;
    std::string argument;
    GUICloseFunction endCallback = DoNothingOnClose;
    GUICloseObject endObject = UnownedCloseObject();
};

void RunAfterClose(void* object) {
    auto* after = static_cast<AfterClose*>(object);
    after->endCallback(after->endObject.get());
    if (after->action == kAfterGui) guiManager.ShowWindowByName(after->argument.c_str(), true, 0, true);
    else if (after->action == kAfterMenu) guiManager.OpenMenu(after->argument.c_str());
}

}  // namespace

// --- Slides ---

void Slide::ReadKey(ParconCursor& cursor) {
    const char* key = cursor.CurrentText();
    if (IsKey(key, kSlideKeys("breakAfterShow"))) breakAfterShow = cursor.NextInt(true, 0);
    else if (IsKey(key, kSlideKeys("showTime"))) showTime = cursor.NextFloat(true, 0.0f);
    else if (IsKey(key, kSlideKeys("fadeTime"))) fadeTime = cursor.NextFloat(true, 0.0f);
}

ImageSlide::ImageSlide() : Slide(kSlideImage) {}

ImageSlide::~ImageSlide() = default;

void ImageSlide::ReadKey(ParconCursor& cursor) {
    if (!IsKey(cursor.CurrentText(), kSlideKeys("text"))) {
        Slide::ReadKey(cursor);
        return;
    }
    textTable = std::make_unique<TextTable>();
    textTable->Read(cursor);
}

void ImageSlide::Build() {
    SlideShowWindow& window = *owner;
    const float screenW = renderDevice ? static_cast<float>(renderDevice->width) : 0.0f;
    const float screenH = renderDevice ? static_cast<float>(renderDevice->height) : 0.0f;
    // Set up as the loading screen's text window is: with an empty name, which the window takes.
    window.Setup("", 0.0f, 0.0f, screenW, screenH, name ? name->c_str() : nullptr,
                 window.backgroundColour, kImageSlideFlags, nullptr);
    if (!textTable || textTable->columns < 1 || textTable->rows < 1) return;
    const TextTable& table = *textTable;
    const int columns = table.columns, rows = table.rows;
    const float cellW = (table.width - static_cast<float>(columns - 1) * table.gap) / static_cast<float>(columns);
    const float cellH = (table.height - static_cast<float>(rows - 1) * table.gap) / static_cast<float>(rows);
    const int cells = static_cast<int>(table.cells.size());
    int number = 0;
    for (int row = 0; row < rows && number < cells; ++row)
        for (int column = 0; column < columns && number < cells; ++column, ++number) {
            auto* memo = new GUIMemo;
            memo->x = table.x + (cellW + table.gap) * static_cast<float>(column);
            memo->y = table.y + (cellH + table.gap) * static_cast<float>(row) + cellH;
            memo->width = cellW;
            memo->height = cellH;
            window.AddWidget(memo);
            memo->SetScreenSize(window.screenWidth, window.screenHeight, window.referenceWidth, window.referenceHeight);
            window.textMemos.push_back(memo);
            table.FillMemo(*memo, number);
        }
}

// --- The window ---

SlideShowWindow::SlideShowWindow() {
    kindBits |= kSlideShowWindowKind;
    renderLevel = kRenderLevel;
}

// The memos are widgets of the window: the base deletes them.
SlideShowWindow::~SlideShowWindow() { textMemos.clear(); }

void SlideShowWindow::ReadSlide(ParconCursor& cursor, SlideKind kind) {
    std::unique_ptr<Slide> slide = kind == kSlideImage ? std::make_unique<ImageSlide>() : std::make_unique<Slide>(kind);
    slide->owner = this;
    if (cursor.IsNextString()) {
        std::string path;
        const char* name = cursor.NextPath(&path, false, nullptr);
        if (name && SafePath(name, "picture")) slide->name = name;
    }
    while (SkipToNextList(cursor)) {
        ParconCursor key(cursor.CurrentList());
        slide->ReadKey(key);
    }
    slideList.push_back(std::move(slide));
}

bool SlideShowWindow::LoadKeyword(ParconCursor& cursor) {
    const char* key = cursor.CurrentText();
    if (IsKey(key, kSlideShowKeys("slideImg"))) ReadSlide(cursor, kSlideImage);
    else if (IsKey(key, kSlideShowKeys("slideMovie"))) ReadSlide(cursor, kSlideMovie);
    else if (IsKey(key, kSlideShowKeys("slideEmpty"))) ReadSlide(cursor, kSlideEmpty);
    else if (IsKey(key, kSlideShowKeys("slideShowTime"))) slideShowTime = cursor.NextFloat(true, 0.0f);
    else if (IsKey(key, kSlideShowKeys("slideFadeTime"))) slideFadeTime = cursor.NextFloat(true, 0.0f);
    else if (IsKey(key, kSlideShowKeys("fadeColor"))) fadeColor = ReadColour(cursor, false);
    else if (IsKey(key, kSlideShowKeys("bkgColor"))) backgroundColour = ReadColour(cursor, true);
    else if (IsKey(key, kSlideShowKeys("canBreak"))) canBreak = cursor.NextInt(true, 0) != 0 ? 1 : 0;
    else if (IsKey(key, kSlideShowKeys("after"))) {
        const uint8_t action = AfterActionFromWord(cursor.NextString(true, ""));
        if (action != kAfterNone) {
            afterAction = action;
            const char* argument = cursor.NextString(false, nullptr);
            afterArgument = argument ? std::optional<std::string>(argument) : std::nullopt;
        }
    } else {
        return TextWindow::LoadKeyword(cursor);
    }
    return true;
}

void SlideShowWindow::OnLoaded() {
    TextWindow::OnLoaded();
    savedBackground.CopyFrom(images);
    if (!slideList.empty() && slideList.back()->kind == kSlideEmpty) slideList.back()->breakAfterShow = 1;
}

void SlideShowWindow::RemoveTextMemos() {
    for (GUIMemo* memo : textMemos) {
        RemoveWidget(memo);
        delete memo;
    }
    textMemos.clear();
}

void SlideShowWindow::ClearForEmptySlide() {
    const std::string keptName = name;
    const std::vector<GUIPoint> keptPoints = points, keptScreenPoints = screenPoints;
    GUIWindow::Clear();
    name = keptName;
    points = keptPoints;
    screenPoints = keptScreenPoints;
}

void SlideShowWindow::ShowSavedBackground() {
    images.CopyFrom(savedBackground);
    images.SetScreenSize(screenWidth, screenHeight, this);
}

bool SlideShowWindow::ShowSlide(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(slideList.size())) return false;
    current = index;
    elapsed = 0.0f;
    fade = slideFadeTime > 0.0f ? 1.0f : 0.0f;
    currentSlide = slideList[static_cast<size_t>(index)].get();
    fadeTime = currentSlide->fadeTime != 0.0f ? currentSlide->fadeTime : slideFadeTime;
    showTime = currentSlide->showTime != 0.0f ? currentSlide->showTime : slideShowTime;
    total = showTime + fadeTime;
    RemoveTextMemos();
    if (currentSlide->kind == kSlideEmpty) {
        ClearForEmptySlide();
        // A show that opens on an empty slide starts where that slide fades out.
        if (index == 0) {
            elapsed = total;
            fade = 0.0f;
        }
    } else if (currentSlide->kind == kSlideImage) {
        // The slide's picture takes the place of the window's own (TextWindow::Setup).
        currentSlide->Build();
    } else {
        // A movie slide plays nothing: the window shows its own pictures for the slide's time.
        ShowSavedBackground();
    }
    mouse.Reset();
    return true;
}

void SlideShowWindow::Advance(float seconds, bool escape, bool skip) {
    if (current < 0 || current >= static_cast<int32_t>(slideList.size())) return;
    elapsed += seconds;
    if (escape) {
        if (canBreak) {
            End();
            return;
        }
        skip = true;
    }
    if (skip) {
        // In the fade-in the mirror point of the fade-out keeps the overlay's opacity.
        if (elapsed < fadeTime) elapsed = total + fadeTime - elapsed;
        else if (elapsed < total) elapsed = total;
    }
    const float f = fadeTime, t = total;
    if (elapsed >= t + f) {
        if (!NextSlide()) End();
    } else if (elapsed < f) {
        fade = 1.0f - elapsed / f;
    } else if (elapsed <= t) {
        if (fade == 0.0f && currentSlide->breakAfterShow == 1) {
            End();
            return;
        }
        fade = 0.0f;
    } else {
        if (currentSlide->breakAfterShow == 2) {
            End();
            return;
        }
        fade = (elapsed - t) / f;
    }
}

void SlideShowWindow::End() { guiManager.ShowWindow(this, false, 0, true); }

bool SlideShowWindow::HandleInput(bool mouseAllowed, bool keyboardAllowed) {
    const bool consumed = TextWindow::HandleInput(mouseAllowed, keyboardAllowed);
    if (!consumed || current < 0 || current >= static_cast<int32_t>(slideList.size())) return consumed;
    guiManager.HideCursorImage(nullptr);
    const bool escape = keyboard.WasPressed(KeyEscape);
    // The press that ends the show is spent on it, as on a window Esc closes: the game behind the
    // show would otherwise open its menu with the same press.
    if (escape && canBreak) keyboard.ReleaseKey(KeyEscape);
    const bool skip = keyboard.WasPressed(kKeySpace) || keyboard.WasPressed(KeyEnter) ||
                      mouse.WasPressed(MouseLeft | MouseRight);
    Advance(static_cast<float>(realFrameTime), escape, skip);
    return consumed;
}

void SlideShowWindow::SetScreenSize(int32_t screenW, int32_t screenH, bool withContents) {
    TextWindow::SetScreenSize(screenW, screenH, withContents);
    // The picture was fitted to the screen it was built on; scaling it as a window picture would
    // move it.
    if (withContents && currentSlide && currentSlide->kind == kSlideImage) {
        RemoveTextMemos();
        currentSlide->Build();
    }
}

uint32_t SlideShowWindow::OverlayColour() const {
    const float scaled = fade * 255.0f;
    const uint32_t alpha = scaled > 0.0f ? (scaled >= 255.0f ? 255u : static_cast<uint32_t>(scaled)) : 0u;
    return alpha << 24 | (fadeColor & 0xFFFFFFu);
}

void SlideShowWindow::Render() {
    TextWindow::Render();
    if (fade == 0.0f || !renderDevice) return;
    renderDevice->SetTexture(0, 0);
    DrawQuad(Vec3{0.0f, 0.0f, 0.0f}, static_cast<float>(renderDevice->width), static_cast<float>(renderDevice->height),
             OverlayColour());
}

void SlideShowWindow::OnVisibilityChanged(bool notify) {
    TextWindow::OnVisibilityChanged(notify);
    if (visible) return;
    switch (afterAction) {
        case kAfterGui:
        case kAfterMenu:
            if (afterArgument) {
                // Run after the window has closed; the end callback it was shown with still runs.
                auto after = std::make_unique<AfterClose>();
                after->action = afterAction;
                after->argument = *afterArgument;
                after->endCallback = closeFunction;
                after->endObject = std::move(closeObject);
                closeFunction = DoNothingOnClose;
                closeObject = UnownedCloseObject();
                SetOnClose(RunAfterClose, OwnedCloseObject(after.release()));
            }
            break;
        case kAfterQuitGame: gameSession.RunQuitAction(); break;
        case kAfterQuitGameNow: gameSession.CloseProgram(); break;
        case kAfterEndGame: gameSession.endGameRequest = 1; break;
        // At the next frame step: beginning closes every window, this one among them, while it is
        // still closing.
        case kAfterBeginGame: gameSession.pendingRequest = 1; break;
        default: break;  // none, or "TRN", which does nothing
    }
}

std::unique_ptr<GUIWindow> SlideShowWindow::Clone() const {
    auto copy = std::make_unique<SlideShowWindow>();
    copy->CopyFrom(*this);
    return copy;
}

void SlideShowWindow::CopyFrom(const GUIWindow& source) {
    TextWindow::CopyFrom(source);
    if (!(source.kindBits & kSlideShowWindowKind)) return;
    const auto& show = static_cast<const SlideShowWindow&>(source);
    afterAction = show.afterAction;
    afterArgument = show.afterArgument;
    slideShowTime = show.slideShowTime;
    slideFadeTime = show.slideFadeTime;
    fadeColor = show.fadeColor;
    canBreak = show.canBreak;
    savedBackground.CopyFrom(show.savedBackground);
}

bool StartSlideShow(const char* path, GUICloseFunction onEnd, GUICloseObject onEndObject) {
    keyboard.Reset();
    mouse.Reset();
    if (!SafePath(path, "definition file")) return false;
    auto window = std::make_unique<SlideShowWindow>();
    if (!window->LoadFile(path)) {
        debugLog->Printf("Slide show: %s: the file cannot be read\n", path);
        return false;
    }
    window->SetName("_slide_show");
    SlideShowWindow* show = window.get();
    guiManager.AddWindow(window.release(), false);
    if (!show->ShowSlide(0)) {
        guiManager.RemoveWindow(show);
        delete show;
        return false;
    }
    show->destroyFlags = 1;  // the manager deletes the window once it is hidden
    // Its level is fixed and it never docks, so it needs no GUIManager::ReorderWindow afterwards.
    return guiManager.ShowWindow(show, true, 1, true, onEnd, std::move(onEndObject));
}
