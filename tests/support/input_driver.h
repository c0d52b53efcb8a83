#pragma once
// Plays the program as a person does: the program is started as its entry starts it (the window on
// SDL's offscreen driver, drawn through OpenGL), and every act is an SDL input event that the window
// layer turns into the program's event records: keys, typed text, mouse moves, clicks. The clock is
// a manual one that moves a fixed step per frame, so a run does not depend on the machine's speed.
// What it reads back is what a person could see or find on disk: the shown windows and their texts,
// the HUD's values, the files in the user's folder, a screenshot.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "foundation/math/vector.h"
#include "platform/render/render_device.h"
#include "support/pick_view.h"

class GUIObject;
class GUIWindow;

class InputDriver {
public:
    // A rectangle of screen pixels, y downwards.
    struct Rect {
        float left = 0, top = 0, width = 0, height = 0;
        int CentreX() const { return static_cast<int>(left + width * 0.5f); }
        int CentreY() const { return static_cast<int>(top + height * 0.5f); }
    };

    // A picture of the screen, top row first, colours as 0xRRGGBB.
    struct Picture {
        int width = 0, height = 0;
        std::vector<uint32_t> rgb;
        // The mean of red, green and blue over the box (x, y from the top-left).
        double Mean(int x0, int y0, int w, int h, int channel) const;
    };

    static constexpr double kFrameStep = 1.0 / 30.0;

    // home holds the run's settings ("config") and user folder ("user"); shots is where the
    // screenshots are kept.
    InputDriver(std::filesystem::path home, std::filesystem::path shots, int width = 1024, int height = 768);
    ~InputDriver();
    InputDriver(const InputDriver&) = delete;
    InputDriver& operator=(const InputDriver&) = delete;

    // Starts the program over the current data root with the switches (a window unless they say
    // otherwise), then "-size" with the driver's width and height; false when it did not start.
    bool Start(const std::vector<std::string>& switches = {"-window"});
    // Arguments that replace, at the next starts, everything Start would give the program after its
    // name (the switches and the size).
    void SetArguments(std::vector<std::string> arguments) { arguments_ = std::move(arguments); }
    // The program's log file (in the user's folder).
    std::filesystem::path LogFile() const { return UserFolder() / "veltor.log"; }
    bool Running() const { return running_; }
    // The program's exit status once it ended (0 after a quit), -1 while it runs.
    int Status() const { return status_; }
    // Ends a running program as a closed window does, and returns its status.
    int Close();

    // --- Time ---
    void Frame();
    void Frames(int count);
    // Frames until done holds (checked before each), at most limit of them; whether it came to hold.
    bool FramesUntil(const std::function<bool()>& done, int limit);
    // The same, bounded by the machine's clock: for what waits on something that runs in real time
    // (speech on the sound thread), which a loaded machine reaches after many more frames.
    bool FramesUntilSeconds(const std::function<bool()>& done, double seconds);

    // --- Keys: SDL key names ("Return", "Escape", "F1", "J") or the program's short ones ("enter", "esc").
    void KeyDown(const std::string& key);
    void KeyUp(const std::string& key);
    void Strike(const std::string& key, int framesAfter = 5);
    // Typed text, as the window system delivers it after the keys.
    void Type(const std::string& utf8, int framesAfter = 2);
    // The same several characters a frame, as a quick typist at a low frame rate delivers them
    // (long script lines typed into the console).
    void TypeQuickly(const std::string& utf8, int perFrame = 24, int framesAfter = 2);

    // --- The mouse: buttons 1 left, 2 middle, 3 right (SDL's numbering). ---
    void MoveTo(int x, int y, int framesAfter = 2);
    void Press(int button = 1);
    void Release(int button = 1);
    void ClickAt(int x, int y, int button = 1, int framesAfter = 3);
    void DoubleClickAt(int x, int y, int framesAfter = 3);
    // The centre of the widget's drawn rectangle; false (and a test failure) when it is not shown.
    bool MoveToWidget(const std::string& window, const std::string& widget);
    bool ClickWidget(const std::string& window, const std::string& widget, int button = 1, int framesAfter = 5);
    // The shown widget of the window whose text is caption (a message box's buttons have no names
    // of their own).
    bool ClickCaption(const std::string& window, const std::string& caption, int framesAfter = 5);
    // The centre of a list's row as drawn.
    bool ClickRow(const std::string& window, const std::string& list, int row, int framesAfter = 5);
    bool DoubleClickRow(const std::string& window, const std::string& list, int row, int framesAfter = 5);
    // The screen point a world position shows at; nullopt when it lies off the screen.
    std::optional<std::pair<int, int>> ScreenPointOf(const Vec3& world) const;
    bool ClickWorld(const Vec3& world, int button = 1, int framesAfter = 3);
    int MouseX() const { return mouseX_; }
    int MouseY() const { return mouseY_; }

    // --- Reading back ---
    // The shown window or menu page of that name; null when none shows.
    GUIWindow* Shown(const std::string& window) const;
    // The menu's page of that name while the menu shows it; null otherwise (the HUD window and the
    // main menu page are both called "main").
    GUIWindow* MenuPage(const std::string& page) const;
    // The names of the shown windows (bottom first) and the menu's page, for failure messages.
    std::string ShownNames() const;
    GUIObject* Widget(const std::string& window, const std::string& widget) const;
    // Where the widget is drawn: the union of its shown pictures, or its text box without any.
    std::optional<Rect> DrawnRect(const std::string& window, const std::string& widget) const;
    static Rect DrawnRectOf(const GUIObject& widget);
    // Whether the widget shows: it and every parent visible, and no parent hiding its children (a
    // tab's page behind another).
    static bool Showing(const GUIObject& widget);
    // A label's or memo's text as shown; empty when none.
    std::string Text(const std::string& window, const std::string& widget) const;
    static std::string TextOf(const GUIObject& widget);
    // The texts of a list's rows, in order.
    std::vector<std::string> Rows(const std::string& window, const std::string& list) const;
    // Whether the cut-scene's black bars show (a cut-scene has the screen).
    bool CutSceneBarsShown() const;
    // The number a HUD label shows (the HUD window "main"); nullopt when it shows none.
    std::optional<int> HudNumber(const std::string& widget) const;
    // The files under the user's folder with that extension (".sav"), sorted.
    std::vector<std::filesystem::path> UserFiles(const std::string& extension) const;
    std::filesystem::path UserFolder() const { return home_ / "user"; }
    std::filesystem::path ConfigFolder() const { return home_ / "config"; }
    // Draws one frame with a screenshot and keeps it as shots/name.tga; returns its path (empty when
    // none was written).
    std::filesystem::path Screenshot(const std::string& name);
    static Picture ReadPicture(const std::filesystem::path& file);

    int frames = 0;

    // --- The fight (the guardian, magic and fighting steps) ---
    // The text of the GUI's info memo, where hints and the description of what the mouse rests on show.
    std::string InfoText() const;
    // Where the widget's picture of that name is drawn; nullopt when it is not shown.
    std::optional<Rect> DrawnPicture(const std::string& window, const std::string& widget, const std::string& picture) const;
    // Where the shown magic book ("magics") draws the icon of its index'th spell (the spells' group,
    // in the book's order); nullopt when the book is not shown or has none there.
    std::optional<Rect> MagicIcon(int index) const;

    // --- The HUD's looks (the guardian and fighting steps) ---
    // Where the shown window's own picture of that name (not a widget's) is drawn; nullopt when the
    // window is not shown or has no such picture.
    std::optional<Rect> DrawnWindowPicture(const std::string& window, const std::string& picture) const;

private:
    void PushButton(int button, bool down, int clicks);
    void Ended();

    std::filesystem::path home_;
    std::filesystem::path shots_;
    int width_ = 0, height_ = 0;
    bool running_ = false;
    bool started_ = false;
    int status_ = -1;
    int mouseX_ = 0, mouseY_ = 0;
    unsigned buttons_ = 0;
    PickView pickView_;
    std::optional<std::vector<std::string>> arguments_;
};

// One run of the program in a process of its own (the program runs once a process), as a person's
// restart is: a driver over the home and the shot folder, started with the switches; `play` acts on it,
// the program is closed and `afterClose` looks at what the run left. Its failures are printed as they
// happen; false when the run failed.
struct ProgramRun {
    std::filesystem::path home, shots;
    std::vector<std::string> switches{"-window"};
    int width = 1024, height = 768;
};
bool RunInOwnProcess(const char* what, const ProgramRun& run, const std::function<void(InputDriver&)>& play,
                     const std::function<void(InputDriver&)>& afterClose = {});
