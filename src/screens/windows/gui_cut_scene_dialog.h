#pragma once
// The cut-scene dialogue window ("csDialog" in gui.cfg): shows one dialogue line at a time with the
// speaker's face and voice. A line lasts while its voice plays, or, without voice, readSpeed seconds
// per character plus readMin in real time; Enter, a mouse button or the skip button end it early.
// A line that ends normally sets the "__DIAL_" flag of its reference in the caller's flag set, and
// the last line of a dialogue sets the dialogue's flags and gives its items to the hero. After a
// line runs out, skips are ignored for a short pause so that one key press skips only one line.
//
// Keys: (memo ...) the text widget; (face ...) the picture that gives the face's place and size;
// (speaksDir PATH) the folder of the voice files; (skip ...) a BUTTON_EX that skips the line.

#include <cstdint>
#include <memory>
#include <string>

#include "gui/windows/gui_window.h"

class Dialogue;
class DialogueEntry;
class FlagSet;
class GUIButtonEx;
class GUIImage;
class GUIMemo;

class GUICutSceneDialog : public GUIWindow {
public:
    static constexpr float kPauseAfterLine = 0.75f;  // seconds of game time without skips

    GUICutSceneDialog() = default;
    // Ends a line without completing it.
    ~GUICutSceneDialog() override;

    bool LoadKeyword(ParconCursor& cursor) override;
    bool HandleInput(bool mouseAllowed, bool keyboardAllowed) override;
    void Render() override;
    void OnButtonClick(GUIButton* button) override;

    // Ends the line on show as completed and shows the entry of reference; the entry, or null when
    // the reference names none (the window then shows an error line).
    DialogueEntry* ShowLine(const char* reference, const char* speaker, FlagSet* flags);
    // Null asks whether any line shows.
    bool IsLineActive(const char* reference) const;
    // completed: the line's flag, the dialogue's flags and gifts; otherwise the line just goes and a
    // voice already started plays on.
    void EndLine(bool completed);
    bool Skip();

    // The voice file of a text key: "DIR\KEY.ogg" or "KEY.ogg"; empty when the key or folder could
    // leave the data folders (a separator or ".." in the key, an unsafe folder).
    static std::string VoicePath(const std::string& folder, const std::string& key);

    float timeLeft = 0.0f;
    WeakRef<FlagSet> lineFlags;                  // the event's; its going ends the line
    std::unique_ptr<GUIImage> faceImage;
    uint8_t voicePlaying = 0;
    std::string speaksDir;
    WeakRef<Dialogue> pendingDialogue;           // closed when the line ends normally
    float pauseTime = 0.0f;
    float lastEndTime = 0.0f;                    // game time of the last line's end
    GUIImage* facePlace = nullptr;               // one of the window's images
    GUIMemo* memo = nullptr;                     // widgets of the window
    GUIButtonEx* skipButton = nullptr;
    std::string lineKey;
    bool lineShown = false;                      // a line shows (lineKey may be empty)
};
