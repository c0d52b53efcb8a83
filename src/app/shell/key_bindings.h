#pragma once
// Key bindings: every player action with a keyboard shortcut is looked up by name in one table.
// A binding gives an action up to four keys and fires when any of them is held or struck. The
// defaults come from the shortCutKeys section of the configuration files, the player's changes are
// kept in the settings store under "...\Keys", and twenty well-known actions are reached through
// global pointers. Widgets own bindings of their own (without a name) and may link them to a table
// binding as their alternative.

#include <cstdint>
#include <string>

#include "foundation/containers/dyn_array.h"

class ParconCursor;
class SettingsStore;

class KeyBinding {
public:
    static constexpr int kMaxKeys = 4;

    explicit KeyBinding(const char* actionName = nullptr);
    ~KeyBinding();
    KeyBinding(const KeyBinding&) = delete;
    KeyBinding& operator=(const KeyBinding&) = delete;

    // A key code of the alternative, else the first key in use held or pressed this frame; 0 when none.
    int IsDown() const;
    // The same for keys pressed this frame.
    int WasStruck() const;
    // Takes the keys (the alternative's first) away from every other reader of this frame.
    void Consume() const;
    void SetSingleKey(int code);
    // Stores the code in the slot (0..3) and counts the keys again: one more than the last non-zero
    // slot, so empty slots before it stay in use as holes.
    void SetKeyAt(int code, int slot);
    // Appends the code while fewer than four keys are in use.
    void AddKey(int code);
    int FirstKey() const;
    // The keys and their count; with copyName also the name. Flags and the alternative stay.
    void CopyFrom(const KeyBinding& other, bool copyName);
    // Cuts buffer to length, then appends " [caption]" for each key with a localised caption, then
    // the alternative's captions. The buffer's text, or null when it is empty.
    const char* GetCaption(std::string& buffer, size_t length) const;
    const char* GetKeyCaptionAt(int slot) const;
    // One more than the index of the last non-zero slot of all four.
    void RecountKeys();

    char* name = nullptr;  // the action; null for bindings that widgets own
    uint8_t keys[kMaxKeys] = {};
    int8_t keyCount = 0;
    uint8_t active = 1;  // cleared by owners whose shortcut is declared inactive
    uint8_t locked = 0;  // the player may not rebind the action
    KeyBinding* alternative = nullptr;  // not owned; tested before the own keys
};

// The localised caption of a key ("key." and its name), or null (also for code 0).
const char* GetKeyCaption(int code);
// The localised caption of an action ("shortcut." and its name), else the name; null without a name.
const char* GetShortcutCaption(const KeyBinding* binding);

class KeyBindingTable {
public:
    KeyBindingTable() = default;
    ~KeyBindingTable();
    KeyBindingTable(const KeyBindingTable&) = delete;
    KeyBindingTable& operator=(const KeyBindingTable&) = delete;

    // Case-insensitive.
    KeyBinding* Find(const char* actionName) const;
    // Takes ownership. An action already present gets the new binding's keys (its name, flags and
    // alternative stay) and the new binding is destroyed; a new action is inserted at its sorted
    // place and appended to the order list.
    void Add(KeyBinding* binding);
    // True for code 0 and for the excluded keys.
    bool IsExcluded(int code) const;
    // Reads the items after the cursor: [action lock? key...] entries and (excludedDef key...).
    void Read(ParconCursor& cursor);
    // Reads a Parcon file whose root list holds the entries and remembers it for LoadDefaults;
    // false when it cannot be read.
    bool LoadFile(const char* path);
    // Reads the remembered file again, putting its keys back into the actions it defines.
    bool LoadDefaults();
    // The stored keys of every named action: four bytes a value named after the action.
    bool ReadRegistry(const char* subkey, SettingsStore* store = nullptr);
    bool WriteRegistry(const char* subkey, SettingsStore* store = nullptr) const;
    // Destroys every binding and forgets the file and the excluded keys.
    void Clear();

    DynArray<KeyBinding*> bindings;  // owned, sorted by name without regard to case
    DynArray<KeyBinding*> order;     // the same, in the order each action was first defined
    std::string sourceFile;          // empty: none
    DynArray<uint16_t> excluded;     // sorted, without duplicates
};

extern KeyBindingTable keyBindings;

// The well-known actions, set by BindKeyGlobals (null when the table has no such action).
extern KeyBinding* camUpKey;
extern KeyBinding* camDownKey;
extern KeyBinding* camLeftKey;
extern KeyBinding* camRightKey;
extern KeyBinding* camZoomInKey;
extern KeyBinding* camZoomOutKey;
extern KeyBinding* camDefaultKey;
extern KeyBinding* reloadKey;
extern KeyBinding* pauseKey;
extern KeyBinding* quickSaveKey;
extern KeyBinding* quickLoadKey;
extern KeyBinding* screenShotKey;
extern KeyBinding* spellKeys[8];  // spell1 .. spell8

void BindKeyGlobals();
