#pragma once
// The input box window: a prompt label and a text entry. The manager clones the "input" template
// for every GUIManager::InputBox; closed with its ok button (modal result 1) it hands the typed
// text to the callback.
//
// Definition keys, tested before the window's (compared exactly): "label" widget definition (a
// LABEL named "label"), "edit" widget definition (an EDIT named "edit"). A copy finds them again by
// those names.

#include <memory>

#include "gui/windows/gui_window.h"

class GUIEdit;
class GUILabel;

// Receives the entered text and the object given along with the box.
using GUIEditDoneFunction = void (*)(const char* text, void* object);

class GUIEditWnd : public GUIWindow {
public:
    // The texts a callback receives are cut to this many bytes.
    static constexpr size_t kMaxConfirmedText = 511;

    ~GUIEditWnd() override;
    // The window's clear, then the callback goes (an owned object is deleted unrun).
    void Clear() override;
    bool LoadKeyword(ParconCursor& cursor) override;
    // Hidden with modal result 1: the callback runs once with the entry's text.
    void OnVisibilityChanged(bool notify) override;
    std::unique_ptr<GUIWindow> Clone() const override;
    void CopyFrom(const GUIWindow& source) override;

    // The prompt, then the text (fitted to maxWidth reference units when above 0; 0 keeps the
    // entry's width). The object is owned when its deleter deletes it (OwnedCloseObject); the
    // previous one goes then.
    void Setup(const char* prompt, const char* text, GUIEditDoneFunction callback, GUICloseObject object,
               float maxWidth);

    GUILabel* label = nullptr;  // in the widget list
    GUIEdit* edit = nullptr;    // in the widget list
    GUIEditDoneFunction onConfirm = nullptr;
    GUICloseObject callbackObject = UnownedCloseObject();
};
