#pragma once
// Slide shows: a full-screen modal window that shows pictures (with optional text tables) and empty
// screens one after another, each faded in and out over a colour, and then performs an after-action
// (a window, the menu, quitting, ending or beginning the game). The game's start, begin-game and quit
// actions, every location's entry (its ".img" file), the menu, the event action "SlideShow" and the
// scripts start one through StartSlideShow.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sound/text_window.h"

class GUIMemo;
class ParconCursor;
class SlideShowWindow;
class TextTable;

constexpr uint32_t kSlideShowWindowKind = 0x20000;

enum SlideKind : int32_t { kSlideImage = 1, kSlideMovie = 2, kSlideEmpty = 3 };

// The word after "after" in the definition file.
enum SlideShowAfterAction : uint8_t {
    kAfterNone = 0,
    kAfterGui = 1,          // "GUI": shows the named window
    kAfterTrn = 2,          // "TRN": nothing
    kAfterQuitGame = 3,     // "QUIT_GAME"
    kAfterQuitGameNow = 4,  // "QUIT_GAME_NOW"
    kAfterEndGame = 5,      // "END_GAME"
    kAfterMenu = 6,         // "MENU": opens the menu at the named page
    kAfterBeginGame = 7,    // "BEGIN_GAME"
};

class Slide {
public:
    explicit Slide(SlideKind kind_) : kind(kind_) {}
    virtual ~Slide() = default;
    // One key list of the slide (cursor on its key word); keys it does not know are ignored.
    virtual void ReadKey(ParconCursor& cursor);
    // Lays the slide out in its window.
    virtual void Build() {}

    SlideKind kind;
    std::optional<std::string> name;  // an image slide's picture
    // 0 normal; 1 the show ends once the slide is fully shown; 2 it ends when the show time is over,
    // without fading out.
    int32_t breakAfterShow = 0;
    float fadeTime = 0.0f;  // 0: the window's slideFadeTime
    float showTime = 0.0f;  // 0: the window's slideShowTime
    SlideShowWindow* owner = nullptr;
};

class ImageSlide : public Slide {
public:
    ImageSlide();
    ~ImageSlide() override;
    void ReadKey(ParconCursor& cursor) override;
    // The picture over the whole screen, and one memo per cell of the text table.
    void Build() override;

    std::unique_ptr<TextTable> textTable;
};

class SlideShowWindow : public TextWindow {
public:
    static constexpr int32_t kRenderLevel = 0x7FFF;

    SlideShowWindow();
    ~SlideShowWindow() override;

    bool LoadKeyword(ParconCursor& cursor) override;
    // Keeps the window's own pictures; a last empty slide closes the show as soon as it has faded in.
    void OnLoaded() override;
    // The show's clock, which runs only while the base reports the input consumed (modal).
    bool HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    // A picture slide is laid out again for the new screen.
    void SetScreenSize(int32_t screenW, int32_t screenH, bool withContents) override;
    // The window, then the fade overlay over the whole screen.
    void Render() override;
    // Hidden: the after-action.
    void OnVisibilityChanged(bool notify) override;
    std::unique_ptr<GUIWindow> Clone() const override;
    // The window and the show's settings; the slides are not copied.
    void CopyFrom(const GUIWindow& source) override;

    // False outside 0 .. count - 1.
    bool ShowSlide(int32_t index);
    bool NextSlide() { return ShowSlide(current + 1); }
    // One step of the clock by seconds: escape ends the show (or skips, without canBreak); skip
    // jumps to the fade-out of the current slide.
    void Advance(float seconds, bool escape, bool skip);
    // Hides the window through the GUI manager.
    void End();
    // The overlay's colour: fadeColor's red, green and blue with alpha trunc(fade x 255).
    uint32_t OverlayColour() const;

    uint8_t afterAction = kAfterNone;
    std::optional<std::string> afterArgument;
    int32_t current = -1;
    std::vector<std::unique_ptr<Slide>> slideList;  // file order
    float slideShowTime = 2.0f;
    float slideFadeTime = 0.0f;
    float elapsed = 0.0f;  // since the current slide started
    float fade = 0.0f;     // overlay opacity 0..1
    uint32_t fadeColor = 0;
    uint8_t canBreak = 1;
    float fadeTime = 0.0f, showTime = 0.0f, total = 0.0f;  // of the current slide
    Slide* currentSlide = nullptr;
    std::vector<GUIMemo*> textMemos;  // the current slide's cells; owned through the window's widgets
    // The window's own pictures as its definition loaded them: a movie slide shows them again after
    // an empty slide or a picture slide took their place.
    GUIImageList savedBackground;

private:
    void ReadSlide(ParconCursor& cursor, SlideKind kind);
    void RemoveTextMemos();
    // The widgets and pictures go; the name, which the GUI registry sorts by, and the hit polygon stay.
    void ClearForEmptySlide();
    // The pictures become the saved ones again, fitted to the screen.
    void ShowSavedBackground();
};

// Loads the definition file into a new window "_slide_show" owned by the GUI manager and shows it
// modally with the end callback (run when the window closes). False, showing nothing, when the file
// cannot be read, leaves the data folders or holds no slide.
bool StartSlideShow(const char* path, GUICloseFunction onEnd = nullptr,
                    GUICloseObject onEndObject = UnownedCloseObject());
