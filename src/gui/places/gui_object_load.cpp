// The widget's definition keys.
#include <cstring>
#include <string>

#include "foundation/logging/debug_log.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "foundation/text/text_helpers.h"
#include "gui/windows/gui_definition_value.h"
#include "gui/widgets/gui_image.h"
#include "gui/places/gui_object.h"
#include "gui/windows/gui_window.h"
#include "screens/windows/gui_screen.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys every widget of a window definition reads, and the words of its bindings.
constexpr auto kGuiWidgetKeys = MakeKeyTable("GUI widget", "gui/*",
    "ENEBLE",
    "ENEBLE_INV",
    "VISIBLE",
    "VISIBLE_INV",
    "name",
    "img",
    "imgTmp",
    "imgBase",
    "imgIn",
    "pos",
    "size",
    "onChangeOver",
    "onOver",
    "default",
    "hint",
    "parent",
    "field",
    "beforeBkg",
    "lockKeyb3D",
    "lockMouse3D",
    "enable",
    "action",
    "actionCtrl",
    "heroCtrl");
const KeyTableRegistration kGuiWidgetKeysRegistered(kGuiWidgetKeys);

}  // namespace

namespace {

// Keys that old definitions carry and that change nothing.
constexpr const char* kIgnoredKeys[] = {"lifeObject",  "energyObject",       "conditionObject",
                                        "levelObject", "enemyComputeObject", "bateryObject"};

// ORs the binding bits of each following word ("ENEBLE" as the data spell it). Another word binds
// nothing and is told with its file and line: a misspelt word would leave the widget unbound unseen.
uint8_t ReadBindingWords(ParconCursor& c) {
    // The words add up: "ENEBLE VISIBLE_INV" sets the enabled bit, the visible bit and the
    // inverted visible bit. With no words left the result is 0.
    uint8_t flags = 0;
    while (c.Next()) {
        const char* word = c.CurrentText();
        if (!word) continue;
        if (std::strcmp(word, kGuiWidgetKeys("ENEBLE")) == 0) {
            flags |= GUIObject::kBindEnabled;
        } else if (std::strcmp(word, kGuiWidgetKeys("ENEBLE_INV")) == 0) {
            // An _INV word sets its plain bit as well, so no inverted bit leaves this function
            // without the plain bit it turns round.
            flags |= GUIObject::kBindEnabled | GUIObject::kBindEnabledInverted;
        } else if (std::strcmp(word, kGuiWidgetKeys("VISIBLE")) == 0) {
            flags |= GUIObject::kBindVisible;
        } else if (std::strcmp(word, kGuiWidgetKeys("VISIBLE_INV")) == 0) {
            flags |= GUIObject::kBindVisible | GUIObject::kBindVisibleInverted;
        } else {
            // The message names the word's own file and line if the node has them, otherwise those
            // of the whole list. A null file becomes an empty string.
            const ParconNode* node = c.Current();
            const char* file = node && node->sourceFile ? node->sourceFile : c.list->sourceFile;
            debugLog->Warning(file ? file : "", node && node->line ? node->line : c.list->line,
                              "%s: \"%s\" is no binding word (ENEBLE, ENEBLE_INV, VISIBLE, VISIBLE_INV); it "
                              "binds nothing",
                              c.list->Name() ? c.list->Name() : "binding", word);
        }
    }
    return flags;
}

// Every nonzero number counts as true, so 2 or -1 switch a key on as 1 does.
bool IsTrue(ParconCursor& c) { return c.NextInt(true, 0) != 0; }

}  // namespace

// Each nested list is one entry, a keyword with its values; anything that is no list is skipped.
// The result of LoadKeyword is dropped, so an unknown keyword does not stop the loading. OnLoaded
// comes last because it needs the final name, hint, position and size.
void GUIObject::Load(ParconCursor& cursor) {
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;
        ParconCursor item(list);
        LoadKeyword(item);
    }
    OnLoaded();
}

// Returns true if the key is known, even where its value had no effect, and false for a missing or
// unknown key. Entries take effect in the order of the definition, so one that uses another's
// result has to follow it.
bool GUIObject::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    GUIWindow* window = ownerWindow;
    if (std::strcmp(key, kGuiWidgetKeys("name")) == 0) {
        name = c.NextString(true, "");
    } else if (std::strcmp(key, kGuiWidgetKeys("img")) == 0) {
        images.AddImage(c, window);
    } else if (std::strcmp(key, kGuiWidgetKeys("imgTmp")) == 0) {
        templateImages.AddImage(c, window);
    } else if (std::strcmp(key, kGuiWidgetKeys("imgBase")) == 0) {
        images.AddBaseImage(c, window);
    } else if (std::strcmp(key, kGuiWidgetKeys("imgIn")) == 0) {
        // A second "imgIn" replaces the first picture, and the unique_ptr frees the old one.
        innerImage = std::make_unique<GUIMarginImage>();
        innerImage->Load(c, window);
    } else if (std::strcmp(key, kGuiWidgetKeys("pos")) == 0) {
        const bool readX = NextDefinitionFloat(c, DefinitionValue::kCoordinate, &x);
        const bool readY = NextDefinitionFloat(c, DefinitionValue::kCoordinate, &y);
        // Such a window gives positions relative to the screen, so they are made relative to the
        // window's left and top edges. With a reference height of 768 and a window at x 100, y
        // 200, height 300, the window's top lies 268 below the screen's top: "pos" 150, 400
        // becomes 50, 132. A coordinate that was not read is not shifted.
        if (window && window->objScrCoords) {
            if (readX) x -= window->x;
            if (readY) y -= static_cast<float>(window->referenceHeight) - window->y - window->height;
        }
    } else if (std::strcmp(key, kGuiWidgetKeys("size")) == 0) {
        NextDefinitionFloat(c, DefinitionValue::kSize, &width);
        NextDefinitionFloat(c, DefinitionValue::kSize, &height);
    } else if (std::strcmp(key, kGuiWidgetKeys("onChangeOver")) == 0) {
        onChangeOver.SetName(c.NextString(true, ""));
    } else if (std::strcmp(key, kGuiWidgetKeys("onOver")) == 0) {
        onOver.SetName(c.NextString(true, ""));
    } else if (std::strcmp(key, kGuiWidgetKeys("default")) == 0) {
        // A zero does not take the default away from a widget that got it earlier; the last widget
        // with a nonzero value keeps it.
        if (IsTrue(c) && window) window->defaultWidget = this;
    } else if (std::strcmp(key, kGuiWidgetKeys("hint")) == 0) {
        // The name passed along is the one read so far, so it is null if "name" comes after
        // "hint". If no text is found, hint stays as it was and OnLoaded may still fill it.
        if (const char* text = localStrings.Get(c.NextString(true, ""), true, nullptr, name.empty() ? nullptr : name.c_str()))
            hint = text;
    } else if (std::strcmp(key, kGuiWidgetKeys("parent")) == 0) {
        const char* parentName = c.NextString(true, "");
        // The parent must already be findable in the window; otherwise this key adds the widget to
        // nobody.
        if (GUIObject* found = window ? window->FindWidget(parentName, 0) : nullptr) found->AddChild(this);
    } else if (std::strcmp(key, kGuiWidgetKeys("field")) == 0) {
        if (GUIObject* child = window ? window->CreateWidget(c, nullptr) : nullptr) AddChild(child);
    } else if (std::strcmp(key, kGuiWidgetKeys("beforeBkg")) == 0) {
        beforeBackground = IsTrue(c);
    } else if (std::strcmp(key, kGuiWidgetKeys("lockKeyb3D")) == 0) {
        keyboardLock3D = IsTrue(c);
    } else if (std::strcmp(key, kGuiWidgetKeys("lockMouse3D")) == 0) {
        c.NextInt(true, 0);
    } else if (std::strcmp(key, kGuiWidgetKeys("enable")) == 0) {
        enabled = IsTrue(c);
    } else if (std::strcmp(key, kGuiWidgetKeys("action")) == 0) {
        const char* screenName = c.NextString(true, "");
        actionScreen = window && window->screens ? window->screens->Find(screenName, 0) : nullptr;
        // The tag is read, and the widget bound to the screen, only if the screen was found and a
        // second string follows. The tag is set before BindWidget receives the widget.
        if (actionScreen && c.IsNextString()) {
            actionTag = MakeTag4(c.NextString(true, ""));
            actionScreen->BindWidget(this);
        }
    } else if (std::strcmp(key, kGuiWidgetKeys("actionCtrl")) == 0) {
        actionFlags |= ReadBindingWords(c);
    } else if (std::strcmp(key, kGuiWidgetKeys("heroCtrl")) == 0) {
        // The first string is the tag and has to be taken off before the rest is read as binding
        // words.
        heroTag = MakeTag4(c.NextString(true, ""));
        heroFlags |= ReadBindingWords(c);
    } else {
        // Old keys answer true, so a caller cannot take them for unknown ones.
        for (const char* ignored : kIgnoredKeys)
            if (std::strcmp(key, ignored) == 0) return true;
        return false;
    }
    return true;
}

// Gives a widget without a hint the text of a key built from names: widget "gold" in window "bag"
// tries "guiHint.bag.gold", and in a window without a name "guiHint.gold".
void GUIObject::OnLoaded() {
    if (hint.empty() && !name.empty()) {
        const bool windowNamed = ownerWindow && !ownerWindow->name.empty();
        const std::string key =
            windowNamed ? "guiHint." + ownerWindow->name + "." + name : "guiHint." + name;
        // Longer keys were never looked up; they stay without a hint. Every named widget tries its
        // key, and most have no hint by design: a miss here is no gap, so it is not reported.
        if (key.size() <= kMaxHintKey) {
            if (const char* text = localStrings.Peek(key.c_str())) hint = text;
        }
    }
    // Done here and not at "imgIn", since "pos" and "size" may follow that key.
    PlaceInnerImage(ownerWindow);
}
