/*
 * Turns keyboard codes into named player actions. The table is filled from a configuration file
 * first, then ReadRegistry lays the stored keys over the actions already there, and BindKeyGlobals
 * looks up the global pointers last, since they point at bindings the table owns. Queries such as
 * IsDown and WasStruck go to the linked alternative before the binding's own slots and read the
 * shared keyboard state. Reloading copies keys into existing bindings instead of replacing the
 * objects, so pointers to them stay valid until Clear.
 */
#include "app/shell/key_bindings.h"

#include <cstdlib>
#include <cstring>

#include "foundation/logging/missing_lookup.h"
#include "foundation/containers/binary_search.h"
#include "foundation/logging/debug_log.h"
#include "foundation/system/keyboard.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "platform/path_resolver.h"
#include "platform/settings_store.h"
#include "foundation/formats/key_table.h"

namespace {

// The word that locks a binding and the list of keys no binding may take.
constexpr auto kKeyBindingWords = MakeKeyTable("key bindings", "config/config.txt config/keys.txt",
    "lock",
    "excludedDef");
const KeyTableRegistration kKeyBindingWordsRegistered(kKeyBindingWords);

}  // namespace

KeyBindingTable keyBindings;

// These point into keyBindings and own nothing; they must not be deleted through, and they are
// stale once the table is cleared.
KeyBinding* camUpKey = nullptr;
KeyBinding* camDownKey = nullptr;
KeyBinding* camLeftKey = nullptr;
KeyBinding* camRightKey = nullptr;
KeyBinding* camZoomInKey = nullptr;
KeyBinding* camZoomOutKey = nullptr;
KeyBinding* camDefaultKey = nullptr;
KeyBinding* reloadKey = nullptr;
KeyBinding* pauseKey = nullptr;
KeyBinding* quickSaveKey = nullptr;
KeyBinding* quickLoadKey = nullptr;
KeyBinding* screenShotKey = nullptr;
KeyBinding* spellKeys[8] = {};

namespace {
char* CopyName(const char* text) {
    if (!text) return nullptr;
    char* copy = strdup(text);
    if (!copy) ThrowException(Exception::OutOfMemory, "Not enough memory!");
    return copy;
}

// The localised text of a prefix and a name; any length of name fits.
const char* LocalText(const char* prefix, const char* name) {
    std::string key = std::string(prefix) + name;
    return localStrings.Get(key.c_str(), true, nullptr, "the key bindings");
}

// Find and Add must search with this same comparison, because the sorted order of the table rests
// on it.
int CompareName(const char* name, KeyBinding* binding) { return CompareNoCase(name, binding->name); }
}  // namespace

// ---------------------------------------------------------------------------------------- KeyBinding

KeyBinding::KeyBinding(const char* actionName) : name(CopyName(actionName)) {}

// The name comes from strdup, so it goes back through free, not delete. The alternative belongs to
// someone else and is left alone.
KeyBinding::~KeyBinding() {
    std::free(name);
    name = nullptr;
    std::memset(keys, 0, sizeof keys);
    keyCount = 0;
}

// The call recurses along the chain of alternatives, so that chain must not lead back to this
// binding. Zero slots are passed over, which lets holes lie between used keys.
int KeyBinding::IsDown() const {
    if (alternative)
        if (int code = alternative->IsDown()) return code;
    for (int i = 0; i < keyCount && i < kMaxKeys; ++i)
        if (keys[i] && keyboard.IsDown(keys[i])) return keys[i];
    return 0;
}

int KeyBinding::WasStruck() const {
    if (alternative)
        if (int code = alternative->WasStruck()) return code;
    for (int i = 0; i < keyCount && i < kMaxKeys; ++i)
        if (keys[i] && keyboard.WasPressed(keys[i])) return keys[i];
    return 0;
}

// Walks the slots from the last used one down to the first, with the count capped at the array
// size.
void KeyBinding::Consume() const {
    if (alternative) alternative->Consume();
    for (int i = (keyCount < kMaxKeys ? keyCount : kMaxKeys) - 1; i >= 0; --i)
        if (keys[i]) keyboard.ReleaseKey(keys[i]);
}

// The count becomes 1 even for code 0; the queries skip the zero slot, but a following AddKey
// writes to slot 1.
void KeyBinding::SetSingleKey(int code) {
    std::memset(keys, 0, sizeof keys);
    keys[0] = static_cast<uint8_t>(code);
    keyCount = 1;
}

// With keys {30, 0, 0, 0}, storing 31 in slot 2 gives {30, 0, 31, 0} and a count of 3, so AddKey
// would then fill slot 3 and not the hole at 1.
void KeyBinding::SetKeyAt(int code, int slot) {
    if (slot < 0 || slot >= kMaxKeys) return;
    keys[slot] = static_cast<uint8_t>(code);
    RecountKeys();
}

void KeyBinding::RecountKeys() {
    keyCount = 0;
    // Searching from the top finds the last used slot at once; when all four are zero the count
    // stays 0.
    for (int i = kMaxKeys - 1; i >= 0; --i) {
        if (keys[i]) {
            keyCount = static_cast<int8_t>(i + 1);
            break;
        }
    }
}

void KeyBinding::AddKey(int code) {
    // A fifth key is dropped without notice. Code 0 is not filtered here and uses up a slot like
    // any other.
    if (keyCount < 0 || keyCount >= kMaxKeys) return;
    keys[keyCount++] = static_cast<uint8_t>(code);
}

int KeyBinding::FirstKey() const {
    for (int i = 0; i < keyCount && i < kMaxKeys; ++i)
        if (keys[i]) return keys[i];
    return 0;
}

void KeyBinding::CopyFrom(const KeyBinding& other, bool copyName) {
    if (copyName && &other != this) {
        // The copy is made before the old name is freed, so running out of memory throws with the
        // old name still intact.
        char* copy = CopyName(other.name);
        std::free(name);
        name = copy;
    }
    std::memcpy(keys, other.keys, sizeof keys);
    keyCount = other.keyCount;
}

// The length limits only the text already in the buffer, not the captions added after it. With
// length 0 and keys captioned R and F5 the result is " [R] [F5]". The returned pointer belongs to
// the buffer and is good only until the buffer changes.
const char* KeyBinding::GetCaption(std::string& buffer, size_t length) const {
    if (length < buffer.size()) buffer.resize(length);
    for (int i = 0; i < keyCount && i < kMaxKeys; ++i) {
        if (!keys[i]) continue;
        if (const char* caption = GetKeyCaption(keys[i])) {
            buffer += " [";
            buffer += caption;
            buffer += ']';
        }
    }
    // Passing the current size as the length keeps the recursive call from cutting off the
    // captions just appended.
    if (alternative) alternative->GetCaption(buffer, buffer.size());
    return buffer.empty() ? nullptr : buffer.c_str();
}

const char* KeyBinding::GetKeyCaptionAt(int slot) const {
    // The slot is checked against the array and not against keyCount; an unused slot holds 0 and
    // so yields null.
    if (slot < 0 || slot >= kMaxKeys) return nullptr;
    return GetKeyCaption(keys[slot]);
}

const char* GetKeyCaption(int code) {
    if (code == 0) return nullptr;
    return LocalText("key.", KeyName(code));
}

const char* GetShortcutCaption(const KeyBinding* binding) {
    if (!binding || !binding->name) return nullptr;
    const char* text = LocalText("shortcut.", binding->name);
    return text ? text : binding->name;
}

// ----------------------------------------------------------------------------------- KeyBindingTable

KeyBindingTable::~KeyBindingTable() { Clear(); }

// Both arrays hold the same pointers, so the bindings are deleted through one of them only. The
// global key pointers are not reset here: BindKeyGlobals has to run again before they are used.
void KeyBindingTable::Clear() {
    order.Clear();
    for (KeyBinding* binding : bindings) delete binding;
    bindings.Clear();
    sourceFile.clear();
    excluded.Clear();
}

KeyBinding* KeyBindingTable::Find(const char* actionName) const {
    if (!actionName) return nullptr;
    int32_t index;
    if (!BinarySearch(bindings.data, bindings.count, actionName, CompareName, &index)) return nullptr;
    return bindings[index];
}

void KeyBindingTable::Add(KeyBinding* binding) {
    if (!binding) return;
    if (!binding->name) {  // only named actions belong in the table
        delete binding;
        return;
    }
    int32_t index;
    if (BinarySearch(bindings.data, bindings.count, binding->name, CompareName, &index)) {
        // Keeping the old object preserves every pointer to it. Only the keys and their count are
        // taken over, so a lock word in a repeated entry does not change the flag of the existing
        // binding.
        bindings[index]->CopyFrom(*binding, false);
        delete binding;
        return;
    }
    // After a failed search the index is the place where the name belongs, so inserting there
    // keeps the array sorted.
    bindings.Insert(index, &binding);
    order.Append(binding);
}

bool KeyBindingTable::IsExcluded(int code) const {
    if (code == 0) return true;
    int32_t index;
    // Binary search works here because Read inserts each excluded code at its sorted place.
    return BinarySearch(excluded.data, excluded.count, code,
                        [](int key, uint16_t element) { return key - static_cast<int>(element); }, &index);
}

void KeyBindingTable::Read(ParconCursor& cursor) {
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;  // words are skipped
        // An entry whose first item is a string without a value is an action; a list with a name
        // is checked against the excluded-keys word instead.
        const bool unnamed = list->count > 0 && list->items[0].IsString() && list->items[0].value == nullptr;
        if (unnamed) {
            ParconCursor item(list);
            // An empty entry is the parser's missing-data error.
            const char* actionName = item.NextString(true, nullptr);
            if (!actionName) continue;  // a list in place of the action name names no action
            auto* binding = new KeyBinding(actionName);
            bool keySeen = false;
            while (item.Next()) {
                const char* word = item.CurrentText();
                // The lock word counts only before the first key. An entry of reload, lock, R
                // gives a locked action with one key, while the same word after R would be looked
                // up as a key name.
                if (!keySeen && word && std::strcmp(word, kKeyBindingWords("lock")) == 0) {
                    binding->locked = 1;
                    continue;
                }
                keySeen = true;
                // A list in place of a key name is an unknown key.
                binding->AddKey(word ? KeyCode(word) : KeyNone);
            }
            Add(binding);
        } else if (const char* listName = list->Name();
                   listName && std::strcmp(listName, kKeyBindingWords("excludedDef")) == 0) {
            // A later list replaces an earlier one; the two are not merged.
            excluded.Clear();
            ParconCursor item(list);
            while (item.Next()) {
                const char* word = item.CurrentText();
                if (!word) continue;
                const int code = KeyCode(word);
                if (code == 0) continue;
                int32_t index;
                const uint16_t value = static_cast<uint16_t>(code);
                // The search both finds duplicates and gives the insertion place: codes 50, 20, 50
                // end up as 20, 50.
                if (!BinarySearch(excluded.data, excluded.count, code,
                                  [](int key, uint16_t element) { return key - static_cast<int>(element); },
                                  &index))
                    excluded.Insert(index, &value);
            }
        }
    }
}

bool KeyBindingTable::LoadFile(const char* path) {
    // The remembered path is emptied before loading, so after a failure LoadDefaults has nothing
    // to read. The path passed in must therefore not point into sourceFile itself.
    sourceFile.clear();
    if (!path) return false;
    Parcon parcon;
    if (!parcon.Load(path, false) || !parcon.root) return false;
    sourceFile = path;
    ParconCursor cursor(parcon.root);
    Read(cursor);
    return true;
}

// The table is not cleared first: actions the file does not define keep their present keys, and
// bindings keep their addresses.
bool KeyBindingTable::LoadDefaults() {
    if (sourceFile.empty()) return false;
    Parcon parcon;
    if (!parcon.Load(sourceFile.c_str(), false) || !parcon.root) return false;
    ParconCursor cursor(parcon.root);
    Read(cursor);
    return true;
}

bool KeyBindingTable::ReadRegistry(const char* subkey, SettingsStore* store) {
    SettingsStore& s = store ? *store : settingsStore();
    s.CreateKey(subkey);
    // Only actions already in the table are asked for, so the configuration must be loaded before
    // this; stored values for other names have no effect.
    for (int32_t i = bindings.count - 1; i >= 0; --i) {
        KeyBinding* binding = bindings[i];
        if (!binding->name) continue;
        SettingValue value;
        if (!s.Get(subkey, binding->name, value)) continue;
        // A value of more than four bytes does not fit the slots: the binding keeps its keys.
        if (value.bytes.size() > static_cast<size_t>(KeyBinding::kMaxKeys)) {
            debugLog->Printf("Settings file \"%s\": the key binding %s holds %zu bytes, more than its %d key slots; "
                             "its keys stay as the configuration gives them\n",
                             s.Path().c_str(), binding->name, value.bytes.size(), KeyBinding::kMaxKeys);
            continue;
        }
        // An empty value has no bytes to copy (and no buffer to copy them from).
        if (!value.bytes.empty()) std::memcpy(binding->keys, value.bytes.data(), value.bytes.size());
        // The bytes were copied past keyCount, so it is worked out afresh. A short value replaces
        // only the leading slots: {30, 31, 0, 0} with one stored byte 40 becomes {40, 31, 0, 0},
        // count 2.
        binding->RecountKeys();
    }
    return true;
}

bool KeyBindingTable::WriteRegistry(const char* subkey, SettingsStore* store) const {
    SettingsStore& s = store ? *store : settingsStore();
    s.CreateKey(subkey);
    for (KeyBinding* binding : bindings) {
        if (!binding->name) continue;
        SettingValue value;
        value.type = SettingType::Binary;
        // All four slots are written, zeros included, so that a key the player removed also
        // overwrites the configured one when read back.
        value.bytes.assign(binding->keys, binding->keys + KeyBinding::kMaxKeys);
        s.Put(subkey, binding->name, value);
    }
    // The store is one file: a failed write is reported rather than taken for success.
    return s.Save();
}

// Call this after the table is filled, and again after it is cleared and refilled. A missing
// action is reported and its pointer set to null, so users of the globals must test them.
void BindKeyGlobals() {
    struct Global {
        const char* name;
        KeyBinding** pointer;
    };
    const Global globals[] = {
        {"camUp", &camUpKey},           {"camDown", &camDownKey},       {"camLeft", &camLeftKey},
        {"camRight", &camRightKey},     {"camZoomIn", &camZoomInKey},   {"camZoomOut", &camZoomOutKey},
        {"camDefault", &camDefaultKey}, {"reload", &reloadKey},         {"pause", &pauseKey},
        {"quick_save", &quickSaveKey},  {"quick_load", &quickLoadKey},  {"screen_shot", &screenShotKey},
    };
    // An action the configuration does not bind has no key at all.
    const auto find = [](const char* name) {
        KeyBinding* binding = keyBindings.Find(name);
        if (!binding) ReportMissing("key binding", name, "the game's keys");
        return binding;
    };
    for (const Global& g : globals) *g.pointer = find(g.name);
    for (int i = 0; i < 8; ++i) {
        // Names count from 1 and the array from 0: "spell1" goes to spellKeys[0] and "spell8" to
        // spellKeys[7].
        const std::string name = "spell" + std::to_string(i + 1);
        spellKeys[i] = find(name.c_str());
    }
}
