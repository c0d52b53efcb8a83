#pragma once
// The program's one window and its window procedure: the few window events the shell cares about
// (move, size, close, activation) become calls on the render device, the screen, the camera view,
// the keyboard and the mouse.

#include "platform/platform_event.h"

struct SDL_Window;

// The main window; null before it is created and again after clean-up.
extern SDL_Window* mainWindow;
// The system cursor is visible.
extern bool cursorShown;

// The window's class name and its title.
inline constexpr const char* kMainWindowClass = "MainWindow";
inline constexpr const char* kMainWindowTitle = "Veltor";

// Starts the window system and names the class of the windows it makes. False when it cannot start.
bool RegisterMainWindowClass(const char* windowClass);

// Creates the main window, stores it in mainWindow and returns it (null on failure). Full screen: a
// borderless window on top of the others at 0, 0 over the whole desktop; windowed: a framed,
// resizable window at x, y whose client area is width x height. The window is created hidden,
// with the drawing surface the render device asks for.
SDL_Window* CreateMainWindow(const char* windowClass, const char* title, bool fullScreen, int x, int y,
                             int width, int height);

// Turns a window made for full screen into a framed, resizable window with a client area of
// width x height in the middle of the desktop.
void MakeWindowFramed(SDL_Window* window, int width, int height);

// The window's title: the localisation table's "gameTitle" (Windows-1250 unless the texts are
// UTF-8); nothing without a window.
void SetMainWindowTitle(const char* title);

// Shows the window, maximised or as created.
void ShowMainWindow(bool maximize);

// Size and colour depth of the desktop the window is on (the primary screen without a window).
bool QueryDesktopMode(int& width, int& height, int& bits);

// Handles one event record; true when it was handled (only a close request is).
bool HandleWindowMessage(const PlatformEvent& event);
// The window procedure the event pump dispatches to.
void MainWindowProc(const PlatformEvent& event);

// Destroys the main window (the cursor is shown again first) and stops the window system.
void DestroyMainWindow();
