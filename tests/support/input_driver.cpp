/*
 * Plays the whole program inside the test process as a person would: input goes in as SDL events,
 * time comes from a clock moved by hand, and what shows is read back from the GUI manager's global
 * state. Start sets up folders, settings, arguments and clock before the program runs. From then
 * on each Frame moves the clock, ticks and draws, and an exception thrown there ends the run. The
 * clicks by widget, caption, row or world point turn their target into a window point, then push
 * events and run frames. Since the program lives in globals, RunInOwnProcess forks a child to give
 * a run a process of its own.
 */
#include "support/input_driver.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "app/shell/display_mode.h"
#include "app/view/background.h"
#include "app/view/view_mapping.h"
#include "platform/render/render_device.h"
#include "app/shell/frame_loop.h"
#include "app/shell/program_entry.h"
#include "app/shell/shell_state.h"
#include "foundation/system/clock.h"
#include "foundation/system/command_line.h"
#include "foundation/logging/exception.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "foundation/text/localisation.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_label.h"
#include "gui/manager/gui_manager.h"
#include "gui/widgets/gui_memo.h"
#include "gui/places/gui_object.h"
#include "gui/windows/gui_window.h"
#include "platform/path_resolver.h"
#include "platform/platform_event.h"
#include "platform/settings_store.h"
#include "platform/user_folder.h"
#include "screens/widgets/gui_list.h"
#include "screens/windows/gui_menu.h"
#include "magic/spells/spell.h"
#include "screens/windows/gui_magic.h"
#include "sound/movie_player.h"
#include "support/platform_events.h"
#include "support/time_source.h"

namespace fs = std::filesystem;

namespace {

// Where a picture is drawn, top-left origin (the GUI's screen y grows upward from the picture's foot).
InputDriver::Rect ImageRect(const GUIImage& image) {
    // The top is the foot less the height and the vertical move, while the sideways move is added:
    // screenY 100, height 20 and screenMoveY 5 put the top at 75.
    return {image.screenX + image.screenMoveX, image.screenY - image.screenHeight - image.screenMoveY, image.screenWidth,
            image.screenHeight};
}

// The program's time in seconds, shared by Start, Frame and ManualClock. No real time enters it,
// so a slow machine sees the same times as a fast one.
double clockNow = 0.0;
// A movie plays inside one frame until it ends or a key skips it: while one plays, every reading of
// the clock moves it on a little, the time a person watches it.
double ManualClock() {
    // 120 readings make one second. Without this a loop that waits for the movie's end inside one
    // frame would see the time stand still.
    if (currentMovie) clockNow += 1.0 / 120.0;
    return clockNow;
}

SDL_Scancode ScancodeOf(const std::string& key) {
    std::string name = key;
    // SDL knows these two keys as "Return" and "Escape"; every other name is passed to SDL as
    // given.
    if (name == "enter") name = "Return";
    else if (name == "esc") name = "Escape";
    const SDL_Scancode code = SDL_GetScancodeFromName(name.c_str());
    // An unknown name fails the test but does not stop it: the event is still pushed, with the
    // unknown code.
    if (code == SDL_SCANCODE_UNKNOWN) ADD_FAILURE() << "no key is called " << key;
    return code;
}

void PushKey(const std::string& key, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = ScancodeOf(key);
    // The key symbol follows from the scancode under the keyboard layout in force, so the scancode
    // has to be set first.
    event.key.keysym.sym = SDL_GetKeyFromScancode(event.key.keysym.scancode);
    SDL_PushEvent(&event);
}

// The union of two rectangles; an empty one takes the other.
InputDriver::Rect Union(const InputDriver::Rect& a, const InputDriver::Rect& b) {
    // Only a is tested for being empty, so that a union can start from an empty rectangle; b must
    // have a size of its own. 10 by 10 boxes at (0,0) and (5,5) give 15 by 15 at (0,0).
    if (a.width <= 0 || a.height <= 0) return b;
    const float left = std::min(a.left, b.left), top = std::min(a.top, b.top);
    const float right = std::max(a.left + a.width, b.left + b.width);
    const float bottom = std::max(a.top + a.height, b.top + b.height);
    return {left, top, right - left, bottom - top};
}

}  // namespace

// The average of one colour channel (0 red, 1 green, 2 blue) over a box, from 0 to 255. The box is
// cut to the picture, and one wholly outside it gives 0.
double InputDriver::Picture::Mean(int x0, int y0, int w, int h, int channel) const {
    double sum = 0;
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x0 + w); ++x, ++count)
            sum += (rgb[static_cast<size_t>(y * width + x)] >> (8 * (2 - channel))) & 0xFF;
    return count ? sum / count : 0.0;
}

InputDriver::InputDriver(fs::path home, fs::path shots, int width, int height)
    : home_(std::move(home)), shots_(std::move(shots)), width_(width), height_(height) {
    // Errors are taken into the code rather than thrown, so folders that exist already are no
    // trouble and a failure here does not stop the test.
    std::error_code error;
    fs::create_directories(home_ / "user", error);
    fs::create_directories(home_ / "config", error);
    fs::create_directories(shots_, error);
}

InputDriver::~InputDriver() {
    if (running_) Close();
}

// Starts the program and returns whether it runs. The environment, the settings store, the strings
// and the clock are all in place before StartProgram, which may read them from its first line on.
bool InputDriver::Start(const std::vector<std::string>& switches) {
    setenv("VELTOR_DATA_DIR", UserFolder().c_str(), 1);
    setenv("VELTOR_CONFIG_DIR", ConfigFolder().c_str(), 1);
    settingsStore() = SettingsStore(ConfigFolder().string());
    // The run's missing strings are its own, not those of what ran before it in the process.
    localStrings = Local();
    // The program keeps pointers to its arguments for as long as it runs.
    static std::vector<std::string> texts;
    static std::vector<const char*> args;
    // Arguments set on the driver replace the switches whole, so no -size is added to them;
    // otherwise the window size follows the caller's switches.
    if (arguments_) {
        texts = *arguments_;
    } else {
        texts = switches;
        texts.insert(texts.end(), {"-size", std::to_string(width_), std::to_string(height_)});
    }
    // The program's name takes the first place, as in main's argv.
    texts.insert(texts.begin(), "veltor");
    args.clear();
    // The pointers are taken only once texts is complete, since a later insertion could move the
    // strings and leave them dangling. A second Start refills texts, which ends the pointers of
    // the run before.
    for (const std::string& text : texts) args.push_back(text.c_str());
    InitCommandLine(static_cast<int>(args.size()), args.data());
    quitState = 0;
    exitMessage[0] = 0;
    PlatformClearEvents();
    // The clock is set before it is installed, so the start already reads the manual time and each
    // run begins at the same moment.
    clockNow = 1000.0;
    SetTimeSource(ManualClock);
    started_ = true;
    running_ = StartProgram();
    // A failed start is ended like a run, so that status_ gets the program's exit status and the
    // manual clock is taken out.
    if (!running_) Ended();
    // The pointer rests in the window's corner until the first move.
    mouseX_ = mouseY_ = 0;
    return running_;
}

void InputDriver::Ended() {
    running_ = false;
    // The program ends while the manual clock is still in force; the time source is put back only
    // after that.
    status_ = EndProgram();
    SetTimeSource(nullptr);
}

// Closes the window as a person does and returns the exit status. When the program has already
// ended, nothing is pushed and the status kept from then is returned.
int InputDriver::Close() {
    if (!running_) return status_;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    // The quit event is only acted on in a frame, and the loop stops when a frame throws and Ended
    // clears running_. The limit of 300 keeps a program that refuses to quit from hanging the
    // test.
    for (int i = 0; i < 300 && running_; ++i) Frame();
    EXPECT_FALSE(running_) << "the program did not end when its window was closed";
    return status_;
}

void InputDriver::Frame() {
    if (!running_) return;
    // Time moves by a fixed step before the tick, so what happens in a frame depends on the count
    // of frames and not on how long they take.
    clockNow += kFrameStep;
    try {
        FrameTick();
        // The game maps the mouse to the world through the view its update set; the drawing that
        // follows leaves other matrices on the device.
        pickView_.Keep();
        FrameRender(true);
    } catch (const Exception& e) {
        // StopProgram is given the exception before Ended runs EndProgram, whose status is then
        // kept for Close.
        StopProgram(e);
        Ended();
    } catch (const std::bad_alloc&) {
        StopProgram(OutOfMemoryException());
        Ended();
    }
    ++frames;
}

void InputDriver::Frames(int count) {
    for (int i = 0; i < count && running_; ++i) Frame();
}

// The condition is asked before each frame and once more after the last, so a limit of 0 still
// asks it once and a condition that already holds costs no frame.
bool InputDriver::FramesUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        if (!running_) return false;
        Frame();
    }
    return done();
}

// The limit is in real seconds, for waits on work that takes real time. The program's own clock
// still moves a fixed step a frame, so the number of frames run differs between machines.
bool InputDriver::FramesUntilSeconds(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        if (!running_) return false;
        Frame();
    }
    return done();
}

void InputDriver::KeyDown(const std::string& key) { PushKey(key, true); }
void InputDriver::KeyUp(const std::string& key) { PushKey(key, false); }

// The key is held for exactly one frame. Its release is only pushed here and is handled in the
// next frame, so with framesAfter 0 it waits for whatever frame comes later.
void InputDriver::Strike(const std::string& key, int framesAfter) {
    KeyDown(key);
    Frame();
    KeyUp(key);
    Frames(framesAfter);
}

void InputDriver::Type(const std::string& utf8, int framesAfter) { TypeQuickly(utf8, 1, framesAfter); }

void InputDriver::TypeQuickly(const std::string& utf8, int perFrame, int framesAfter) {
    // One text event per character, each after its key, as a keyboard delivers them.
    int sinceFrame = 0;
    for (size_t i = 0; i < utf8.size();) {
        size_t length = 1;
        const auto lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte tells the length of the character: 0xC5 starts one of 2 bytes, 0xE2 one of
        // 3, 0xF0 one of 4, and anything below 0xC0 counts as a single byte.
        if (lead >= 0xF0) length = 4;
        else if (lead >= 0xE0) length = 3;
        else if (lead >= 0xC0) length = 2;
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        // A character cut off at the end of the text copies only the bytes there are. The event
        // was zeroed, so its text ends in a zero.
        std::memcpy(event.text.text, utf8.data() + i, std::min(length, utf8.size() - i));
        SDL_PushEvent(&event);
        i += length;
        // A frame runs when perFrame characters are queued or the text is at its end: 5 characters
        // at 2 a frame go in as 2, 2 and 1.
        if (++sinceFrame >= perFrame || i >= utf8.size()) {
            Frame();
            sinceFrame = 0;
        }
    }
    Frames(framesAfter);
}

void InputDriver::MoveTo(int x, int y, int framesAfter) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    // The relative move is measured from the last place, so mouseX_ and mouseY_ change only after
    // it: from (100,50) to (130,40) it is 30 and -10.
    event.motion.xrel = x - mouseX_;
    event.motion.yrel = y - mouseY_;
    // The buttons held go with the move, which makes a move between Press and Release a drag.
    event.motion.state = buttons_;
    SDL_PushEvent(&event);
    mouseX_ = x;
    mouseY_ = y;
    Frames(framesAfter);
}

// The button event carries the place of the last MoveTo, so the pointer must be moved first.
// buttons_ keeps one bit per held button for later moves: button 1 is bit 1, button 3 is bit 4.
void InputDriver::PushButton(int button, bool down, int clicks) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = static_cast<Uint8>(button);
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = static_cast<Uint8>(clicks);
    event.button.x = mouseX_;
    event.button.y = mouseY_;
    SDL_PushEvent(&event);
    if (down) buttons_ |= SDL_BUTTON(button);
    else buttons_ &= ~SDL_BUTTON(button);
}

void InputDriver::Press(int button) {
    PushButton(button, true, 1);
    Frame();
}

void InputDriver::Release(int button) {
    PushButton(button, false, 1);
    Frame();
}

// Two frames pass after the move, so the program has handled the pointer's new place before the
// press comes. Press and release then take a frame each, so they never fall into the same one.
void InputDriver::ClickAt(int x, int y, int button, int framesAfter) {
    MoveTo(x, y, 2);
    Press(button);
    Release(button);
    Frames(framesAfter);
}

void InputDriver::DoubleClickAt(int x, int y, int framesAfter) {
    MoveTo(x, y, 2);
    PushButton(1, true, 1);
    Frame();
    PushButton(1, false, 1);
    Frame();
    // The second press and release carry a click count of 2, which is how SDL marks a double
    // click.
    PushButton(1, true, 2);
    Frame();
    PushButton(1, false, 2);
    Frame();
    Frames(framesAfter);
}

// The window of that name that shows now, or null. An open menu page comes first, then the visible
// stack from its start, then the cut-scene dialogue.
GUIWindow* InputDriver::Shown(const std::string& window) const {
    if (!running_) return nullptr;
    if (GUIWindow* page = MenuPage(window)) return page;
    for (int32_t i = 0; i < guiManager.visibleStack.count; ++i) {
        GUIWindow* shown = guiManager.visibleStack[i];
        if (shown && shown->visible && shown->name == window) return shown;
    }
    // The cut-scene's dialogue window is the manager's own, by the name of its configuration key.
    if (window == "csDialog" && guiManager.cutSceneDialog && guiManager.cutSceneDialog->visible)
        return guiManager.cutSceneDialog;
    return nullptr;
}

GUIWindow* InputDriver::MenuPage(const std::string& page) const {
    if (!running_) return nullptr;
    auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu);
    // Only the page the menu is on counts; its other pages exist but are not found.
    if (menu && menu->visible && menu->currentPage && menu->currentPage->name == page) return menu->currentPage;
    return nullptr;
}

// Lists what shows, for failure messages, such as "shown: main, (no name); menu page mainInGame".
std::string InputDriver::ShownNames() const {
    std::string names;
    for (int32_t i = 0; i < guiManager.visibleStack.count; ++i) {
        const GUIWindow* shown = guiManager.visibleStack[i];
        if (!shown || !shown->visible) continue;
        names += (names.empty() ? "" : ", ") + (shown->name.empty() ? std::string("(no name)") : shown->name);
    }
    if (guiManager.cutSceneDialog && guiManager.cutSceneDialog->visible) names += ", csDialog";
    if (auto* menu = dynamic_cast<GUIMenu*>(guiManager.activeMenu))
        if (menu->currentPage) names += "; menu page " + menu->currentPage->name;
    return "shown: " + names;
}

GUIObject* InputDriver::Widget(const std::string& window, const std::string& widget) const {
    GUIWindow* shown = Shown(window);
    return shown ? shown->FindWidget(widget.c_str(), 0) : nullptr;
}

// The box a click should aim at: the union of the pictures really drawn, or the widget's own box
// when it draws none, as a plain text does.
InputDriver::Rect InputDriver::DrawnRectOf(const GUIObject& widget) {
    Rect drawn;
    for (int32_t i = 0; i < widget.images.images.count; ++i) {
        const GUIImage* image = widget.images.images[i];
        // Fully transparent and sizeless pictures are passed over; they would stretch the box over
        // places where nothing is seen.
        if (!image || image->alpha == 0 || image->screenWidth <= 0 || image->screenHeight <= 0) continue;
        drawn = Union(drawn, ImageRect(*image));
    }
    if (drawn.width > 0 && drawn.height > 0) return drawn;
    return {widget.screenX, widget.screenY - widget.screenHeight, widget.screenWidth, widget.screenHeight};
}

bool InputDriver::Showing(const GUIObject& widget) {
    // Each ancestor must be visible and must be showing its children, while the widget itself need
    // only be visible.
    for (const GUIObject* w = &widget; w; w = w->parent)
        if (!w->visible || (w != &widget && !w->childrenShown)) return false;
    return true;
}

// Nothing is returned both for a widget that does not exist and for one that is hidden, so the
// callers treat the two alike.
std::optional<InputDriver::Rect> InputDriver::DrawnRect(const std::string& window, const std::string& widget) const {
    GUIObject* found = Widget(window, widget);
    if (!found || !Showing(*found)) return std::nullopt;
    return DrawnRectOf(*found);
}

bool InputDriver::MoveToWidget(const std::string& window, const std::string& widget) {
    const std::optional<Rect> drawn = DrawnRect(window, widget);
    if (!drawn) {
        ADD_FAILURE() << "the widget \"" << widget << "\" of \"" << window << "\" is not shown";
        return false;
    }
    MoveTo(drawn->CentreX(), drawn->CentreY());
    return true;
}

bool InputDriver::ClickWidget(const std::string& window, const std::string& widget, int button, int framesAfter) {
    const std::optional<Rect> drawn = DrawnRect(window, widget);
    if (!drawn) {
        ADD_FAILURE() << "the widget \"" << widget << "\" of \"" << window << "\" is not shown";
        return false;
    }
    ClickAt(drawn->CentreX(), drawn->CentreY(), button, framesAfter);
    return true;
}

// Clicks the first showing widget whose text is exactly the caption. Only the window's own widget
// list is searched, not the children of those widgets.
bool InputDriver::ClickCaption(const std::string& window, const std::string& caption, int framesAfter) {
    GUIWindow* shown = Shown(window);
    if (shown)
        for (GUIObject* widget : shown->widgets.widgets)
            if (widget && Showing(*widget) && TextOf(*widget) == caption) {
                const Rect drawn = DrawnRectOf(*widget);
                ClickAt(drawn.CentreX(), drawn.CentreY(), 1, framesAfter);
                return true;
            }
    ADD_FAILURE() << "no \"" << caption << "\" shows in \"" << window << "\"; " << ShownNames();
    return false;
}

namespace {

// The widget of a row counted from 0, or null when the widget is no list, the row is out of range
// or its item is empty.
GUIObject* RowWidget(GUIObject* widget, int row) {
    auto* list = dynamic_cast<GUIList*>(widget);
    if (!list || row < 0 || row >= list->Count() || !list->items[static_cast<size_t>(row)]) return nullptr;
    return list->items[static_cast<size_t>(row)]->widget;
}

}  // namespace

bool InputDriver::ClickRow(const std::string& window, const std::string& list, int row, int framesAfter) {
    GUIObject* cell = RowWidget(Widget(window, list), row);
    if (!cell || !cell->visible) {
        ADD_FAILURE() << "row " << row << " of the list \"" << list << "\" of \"" << window << "\" is not shown";
        return false;
    }
    const Rect drawn = DrawnRectOf(*cell);
    ClickAt(drawn.CentreX(), drawn.CentreY(), 1, framesAfter);
    return true;
}

bool InputDriver::DoubleClickRow(const std::string& window, const std::string& list, int row, int framesAfter) {
    GUIObject* cell = RowWidget(Widget(window, list), row);
    if (!cell || !cell->visible) {
        ADD_FAILURE() << "row " << row << " of the list \"" << list << "\" of \"" << window << "\" is not shown";
        return false;
    }
    const Rect drawn = DrawnRectOf(*cell);
    DoubleClickAt(drawn.CentreX(), drawn.CentreY(), framesAfter);
    return true;
}

// Uses the view Frame kept from the last tick, so the point is right for the world as of that
// frame; after the world or camera moves, run a frame first.
std::optional<std::pair<int, int>> InputDriver::ScreenPointOf(const Vec3& world) const {
    if (!running_) return std::nullopt;
    return pickView_.WindowPointOf(world, width_, height_);
}

bool InputDriver::ClickWorld(const Vec3& world, int button, int framesAfter) {
    const auto point = ScreenPointOf(world);
    // A point that cannot be placed in the window gives false without failing the test, unlike the
    // widget clicks; the caller has to check.
    if (!point) return false;
    ClickAt(point->first, point->second, button, framesAfter);
    return true;
}

std::string InputDriver::TextOf(const GUIObject& widget) {
    // A memo is a label too; its text is in its lines.
    if (const auto* memo = dynamic_cast<const GUIMemo*>(&widget)) {
        std::string text;
        for (const auto& line : memo->lines) {
            // Lines are joined with line breaks, but none is written while the text is still
            // empty, so empty lines at the start leave no trace.
            if (!text.empty()) text += '\n';
            if (!line.wide) {
                text += line.text;
                continue;
            }
            for (const char16_t unit : line.wideText) {
                // The memo's wide lines hold characters of the basic plane.
                const auto c = static_cast<uint32_t>(unit);
                // Each unit is written as UTF-8 of 1, 2 or 3 bytes: U+0142 becomes C5 82, and
                // U+20AC becomes E2 82 AC.
                if (c < 0x80) {
                    text += static_cast<char>(c);
                } else if (c < 0x800) {
                    text += static_cast<char>(0xC0 | (c >> 6));
                    text += static_cast<char>(0x80 | (c & 0x3F));
                } else {
                    text += static_cast<char>(0xE0 | (c >> 12));
                    text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                    text += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
        }
        return text;
    }
    if (const auto* label = dynamic_cast<const GUILabel*>(&widget)) {
        std::string text = label->text.ShownText();
        // The second text follows the first with nothing between them.
        if (label->secondText) text += label->secondText->ShownText();
        return text;
    }
    return {};
}

std::string InputDriver::Text(const std::string& window, const std::string& widget) const {
    GUIObject* found = Widget(window, widget);
    return found ? TextOf(*found) : std::string();
}

std::vector<std::string> InputDriver::Rows(const std::string& window, const std::string& list) const {
    std::vector<std::string> rows;
    auto* shown = dynamic_cast<GUIList*>(Widget(window, list));
    if (!shown) return rows;
    // Each item adds one entry, an empty string when it has no widget, so an index here is the row
    // number ClickRow takes.
    for (const auto& item : shown->items) {
        std::string text = item && item->widget ? TextOf(*item->widget) : std::string();
        // A row made of several widgets shows its children's texts too.
        if (item && item->widget)
            for (int32_t i = 0; i < item->widget->children.count; ++i) {
                // Only direct children are read, and those without text are skipped: a row with
                // the parts "Sword" and "3" reads "Sword 3".
                const std::string part = TextOf(*item->widget->children[i]);
                if (!part.empty()) text += (text.empty() ? "" : " ") + part;
            }
        rows.push_back(text);
    }
    return rows;
}

bool InputDriver::CutSceneBarsShown() const { return running_ && guiManager.cutSceneBars > 0.0f; }

// The number a widget of the window "main" begins with: "75/100" gives 75. No text, or text that
// does not start with a number, gives nothing rather than 0.
std::optional<int> InputDriver::HudNumber(const std::string& widget) const {
    const std::string text = Text("main", widget);
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str()) return std::nullopt;
    return static_cast<int>(value);
}

// The extension is compared with its dot, as in ".tga". A missing folder gives an empty list, and
// the result is sorted because a folder is walked in no fixed order.
std::vector<fs::path> InputDriver::UserFiles(const std::string& extension) const {
    std::vector<fs::path> found;
    std::error_code error;
    for (fs::recursive_directory_iterator it(UserFolder(), error), end; it != end; it.increment(error))
        if (it->is_regular_file(error) && it->path().extension() == extension) found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

fs::path InputDriver::Screenshot(const std::string& name) {
    if (!running_) return {};
    const std::string file = "driver_shot_" + name;
    // The name and the request are set before the frame, which has to run for the picture to be
    // written.
    screenshotName = file;
    screenshotRequested = true;
    Frame();
    std::error_code error;
    const fs::path written = UserFolder() / ScreenshotFileName(file);
    if (!fs::exists(written, error)) {
        ADD_FAILURE() << "no screenshot was written for " << name;
        return {};
    }
    const fs::path kept = shots_ / (name + ".tga");
    fs::rename(written, kept, error);
    // A rename fails when the two folders are on different file systems, so the file is copied
    // instead and the original removed below.
    if (error) fs::copy_file(written, kept, fs::copy_options::overwrite_existing, error);
    fs::remove(written, error);
    return kept;
}

InputDriver::Picture InputDriver::ReadPicture(const fs::path& file) {
    Picture picture;
    FileStream stream;
    if (stream.Open(file.c_str(), 'r') != 0) return picture;
    ImageDesc image;
    // Called without a buffer, ReadTga gives the size needed; the second call fills the pixels. A
    // failure in either returns an empty picture.
    const int64_t size = ReadTga(stream, image, nullptr);
    if (size <= 0) return picture;
    std::vector<uint8_t> pixels(static_cast<size_t>(size));
    if (ReadTga(stream, image, pixels.data()) <= 0) return picture;
    const PixelFormat& f = image.format;
    const int bytes = f.BytesPerPixel();
    if (f.kind != PixelFormat::Direct || bytes < 2) return picture;
    const auto channel = [](uint32_t value, uint32_t mask, int32_t bits, int32_t shift) -> uint32_t {
        // A channel the format lacks reads as 0; without this test the scaling below would divide
        // by zero.
        if (bits <= 0) return 0;
        // Stretches a channel of any width to 0..255: in 5 bits, 31 gives 255 and 16 gives 131.
        return ((value & mask) >> shift) * 255u / ((1u << bits) - 1u);
    };
    picture.width = image.width;
    picture.height = image.height;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            uint32_t value = 0;
            // Rows are found by the pitch, which may be more than width times bytes. Copying just
            // the pixel's own bytes into a zeroed value leaves the unused high ones 0.
            std::memcpy(&value, image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch + x * bytes,
                        static_cast<size_t>(bytes));
            // Packed as 0xRRGGBB, the order Mean takes apart.
            picture.rgb.push_back(channel(value, f.redMask, f.redBits, f.redShift) << 16 |
                                  channel(value, f.greenMask, f.greenBits, f.greenShift) << 8 |
                                  channel(value, f.blueMask, f.blueBits, f.blueShift));
        }
    return picture;
}

// --- The fight ---

std::string InputDriver::InfoText() const { return guiManager.defaultMemo ? TextOf(*guiManager.defaultMemo) : std::string(); }

std::optional<InputDriver::Rect> InputDriver::DrawnPicture(const std::string& window, const std::string& widget,
                                                            const std::string& picture) const {
    GUIObject* found = Widget(window, widget);
    if (!found || !Showing(*found)) return std::nullopt;
    for (int32_t i = 0; i < found->images.images.count; ++i) {
        const GUIImage* image = found->images.images[i];
        // A transparent picture is skipped rather than ending the search, so a second one of the
        // same name can still be found.
        if (!image || image->name != picture || image->alpha == 0) continue;
        return ImageRect(*image);
    }
    return std::nullopt;
}

// The icon of a spell by its place in the first group of the magic book. The book must be showing,
// as its icons are only found through the shown window.
std::optional<InputDriver::Rect> InputDriver::MagicIcon(int index) const {
    auto* book = dynamic_cast<GUIMagic*>(Shown("magics"));
    if (!book || index < 0 || index >= static_cast<int>(book->groups[0].size())) return std::nullopt;
    const Spell* spell = book->groups[0][static_cast<size_t>(index)];
    const GUIImage* icon = spell ? spell->currentIcon : nullptr;
    if (!icon || icon->screenWidth <= 0 || icon->screenHeight <= 0) return std::nullopt;
    return ImageRect(*icon);
}

// --- The HUD's looks ---

std::optional<InputDriver::Rect> InputDriver::DrawnWindowPicture(const std::string& window,
                                                                  const std::string& picture) const {
    const GUIWindow* shown = Shown(window);
    // Looks among the pictures of the window itself, not those of its widgets, which DrawnPicture
    // covers.
    const GUIImage* image = shown ? shown->images.Find(picture.c_str()) : nullptr;
    if (!image || image->alpha == 0 || image->screenWidth <= 0 || image->screenHeight <= 0) return std::nullopt;
    return ImageRect(*image);
}

// Plays a run in a forked child, so the program's globals start as they are now and a crash ends
// only the child. Returns whether the child ended without a failure.
bool RunInOwnProcess(const char* what, const ProgramRun& run, const std::function<void(InputDriver&)>& play,
                     const std::function<void(InputDriver&)>& afterClose) {
    // Text still in the buffers would be copied into the child by fork and printed twice.
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    if (child == 0) {
        {
            // The driver has a block of its own because _exit runs no destructors of locals; it
            // must be gone before that.
            InputDriver driver(run.home, run.shots, run.width, run.height);
            if (!driver.Start(run.switches)) ADD_FAILURE() << "the program did not start";
            else play(driver);
            // The program is closed before afterClose, which can then look at what it leaves
            // behind. afterClose also runs when the start failed or play ended the program itself.
            if (driver.Running()) driver.Close();
            if (afterClose) afterClose(driver);
        }
        std::fflush(stdout);
        // Failures noted in the child are not seen by the parent's test, so the exit code carries
        // them over. _exit skips the exit handlers and static destructors the child took over from
        // the parent.
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal did not exit normally, so a crash counts as a failure too.
    const bool passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(passed) << "the run \"" << what << "\" failed (status " << status << ")";
    return passed;
}
