/*
 * Exercises the table that maps action names to keys: reading entries from configuration text,
 * merging later sections, reloading a file, storing keys in a settings store, and building
 * captions. Most tests feed text through ReadSection into a table, look bindings up by name and
 * compare their slots as one string. Key presses are simulated on the shared keyboard object,
 * whose state reaches the bindings only after an Update. That keyboard, the localised strings and
 * the global table outlive a test, so they are reset or cleared around their use.
 */
#include "app/shell/key_bindings.h"

#include <gtest/gtest.h>

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/shell/settings.h"
#include "game/session/game_session.h"
#include "support/data_folder.h"
#include "foundation/logging/debug_log.h"
#include "foundation/logging/exception.h"
#include "foundation/system/keyboard.h"
#include "foundation/text/localisation.h"
#include "foundation/formats/parcon.h"
#include "platform/settings_store.h"
#include "support/fatal_text.h"
#include "support/temp_folder.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"

namespace {
// Joins the slots below keyCount with spaces. A slot holding 0 prints as "-", while KeyNone prints
// as "unknownkey", so an empty slot and an unrecognised name stay distinguishable.
std::string Keys(const KeyBinding* b) {
    std::string out;
    for (int i = 0; i < b->keyCount; ++i) out += (i ? " " : "") + std::string(b->keys[i] ? KeyName(b->keys[i]) : "-");
    return out;
}

class KeyBindingsTest : public ::testing::Test {
protected:
    void SetUp() override { keyboard.Reset(); }
    void TearDown() override {
        keyboard.Reset();
        localStrings.Clear();
    }

    // Reads the text as a configuration file and hands its shortCutKeys list to the table.
    void ReadSection(const std::string& body, KeyBindingTable& into) {
        data.Write("data\\config.txt", "(shortCutKeys " + body + ")\n");
        Parcon parcon;
        // A failed ASSERT here leaves only this helper; the calling test carries on with the table
        // as it was.
        ASSERT_TRUE(parcon.Load("data\\config.txt", true));
        ParconCursor root(parcon.root);
        ASSERT_TRUE(root.NextList());
        ParconCursor section(root.CurrentList());
        into.Read(section);
    }
    // Simulates one key stroke. Update carries the live state to where the bindings read it, and
    // the release is written to the live state afterwards, so the key still counts as down until
    // the next Update.
    void Strike(int code) {
        keyboard.live.SetPressed(code, true);
        keyboard.live.SetDown(code, true);
        keyboard.Update();
        keyboard.live.SetDown(code, false);
    }

    DataFolder data;
    KeyBindingTable table;
};

TEST_F(KeyBindingsTest, ReadsEntriesLocksAndExcludedKeys) {
    // Only bracketed entries become bindings, and "lock" counts as a flag only straight after the
    // name. The bare word and the unrelated list are stepped over without ending the read, which
    // leaves five bindings.
    ReadSection("[camUp up] [quick_save lock f5] (excludedDef esc f1 esc anykey nosuchkey) word (other x) "
                "[camDown down lock] [spell1 a b c d e] [pause (list) p]",
                table);
    ASSERT_EQ(table.bindings.count, 5);
    EXPECT_EQ(Keys(table.Find("CAMUP")), "up");
    EXPECT_FALSE(table.Find("camUp")->locked);
    EXPECT_EQ(Keys(table.Find("quick_save")), "f5");
    EXPECT_TRUE(table.Find("quick_save")->locked);
    // "lock" after a key is a key name, and an unknown one.
    EXPECT_EQ(Keys(table.Find("camDown")), "down unknownkey");
    EXPECT_EQ(table.Find("camDown")->keys[1], KeyNone);
    EXPECT_FALSE(table.Find("camDown")->locked);
    // There are four key slots, so the fifth key, e, is dropped.
    EXPECT_EQ(Keys(table.Find("spell1")), "a b c d");
    // A list where a key name belongs still takes up a slot as an unknown key, which puts p in the
    // second slot.
    EXPECT_EQ(Keys(table.Find("pause")), "unknownkey p");
    EXPECT_EQ(table.Find("other"), nullptr);
    EXPECT_EQ(table.Find("word"), nullptr);

    EXPECT_TRUE(table.IsExcluded(KeyCode("esc")));
    EXPECT_TRUE(table.IsExcluded(KeyCode("f1")));
    EXPECT_TRUE(table.IsExcluded(KeyNone));  // the unknown name
    EXPECT_FALSE(table.IsExcluded(KeyCode("f5")));
    // Five names give three codes: the repeated esc is stored once and anykey adds no code of its
    // own. The codes are kept in strictly ascending order.
    ASSERT_EQ(table.excluded.count, 3);
    EXPECT_LT(table.excluded[0], table.excluded[1]);
    EXPECT_LT(table.excluded[1], table.excluded[2]);

    // The bindings are sorted by name without regard to case; the order list keeps the file's order.
    for (int32_t i = 1; i < table.bindings.count; ++i)
        EXPECT_LT(strcasecmp(table.bindings[i - 1]->name, table.bindings[i]->name), 0);
    EXPECT_STREQ(table.order[0]->name, "camUp");
    EXPECT_STREQ(table.order[4]->name, "pause");

    // A later excludedDef replaces the list.
    ReadSection("(excludedDef tab)", table);
    EXPECT_FALSE(table.IsExcluded(KeyCode("esc")));
    EXPECT_TRUE(table.IsExcluded(KeyCode("tab")));

    // Even with no list read, code 0 counts as excluded, while a real key does not.
    KeyBindingTable empty;
    EXPECT_TRUE(empty.IsExcluded(0));
    EXPECT_FALSE(empty.IsExcluded(KeyCode("a")));
}

TEST_F(KeyBindingsTest, LaterSectionsMergeIntoEarlierActions) {
    ReadSection("[first x] [camUp lock up]", table);
    KeyBinding* camUp = table.Find("camUp");
    KeyBinding widget;
    camUp->alternative = &widget;
    camUp->active = 0;
    ReadSection("[camUp w s] [later y]", table);

    // Three distinct names across both sections. The second camUp entry replaces the keys, but the
    // lock, the active flag and the alternative from before survive, and the action keeps its
    // first place in the order list.
    ASSERT_EQ(table.bindings.count, 3);
    EXPECT_EQ(table.Find("camup"), camUp);  // the same record, so pointers to it stay valid
    EXPECT_EQ(Keys(camUp), "w s");
    EXPECT_TRUE(camUp->locked);
    EXPECT_EQ(camUp->active, 0);
    EXPECT_EQ(camUp->alternative, &widget);
    EXPECT_STREQ(camUp->name, "camUp");
    ASSERT_EQ(table.order.count, 3);
    EXPECT_STREQ(table.order[1]->name, "camUp");
    EXPECT_STREQ(table.order[2]->name, "later");
    // The table belongs to the fixture and outlives the local widget, so the pointer must not be
    // left behind.
    camUp->alternative = nullptr;
}

TEST_F(KeyBindingsTest, AnEmptyEntryIsTheParsersMissingDataError) {
    const std::string text = FatalText([&] { ReadSection("[camUp up] []", table); });
    EXPECT_NE(text.find("config.txt"), std::string::npos) << text;
}

TEST_F(KeyBindingsTest, FilesAndDefaults) {
    EXPECT_FALSE(table.LoadFile("data\\missing.keys"));
    EXPECT_TRUE(table.sourceFile.empty());
    EXPECT_FALSE(table.LoadDefaults());

    data.Write("data\\default.keys", "[camUp up] [pause p]\n");
    ASSERT_TRUE(table.LoadFile("data\\default.keys"));
    // Both edits differ from the file: pause gets another key, and camUp grows to three slots.
    // Reloading has to undo the key and the longer count alike.
    table.Find("pause")->SetKeyAt(KeyCode("f9"), 0);
    table.Find("camUp")->SetKeyAt(KeyCode("w"), 2);
    ASSERT_TRUE(table.LoadDefaults());
    EXPECT_EQ(Keys(table.Find("pause")), "p");
    EXPECT_EQ(Keys(table.Find("camUp")), "up");

    // A file that is gone leaves the table as it was.
    std::filesystem::remove(data.dir / "data" / "default.keys");
    // Makes the next lookup notice that the file has gone instead of relying on a remembered path.
    ClearPathCache();
    EXPECT_FALSE(table.LoadDefaults());
    EXPECT_EQ(Keys(table.Find("camUp")), "up");
    EXPECT_FALSE(table.LoadFile("data\\default.keys"));
    EXPECT_EQ(table.bindings.count, 2);
}

// Stray words in config.txt are skipped and the lists after them still read; the log names the file.
TEST_F(KeyBindingsTest, ConfigurationSkipsItemsOutsideListsAndSaysSo) {
    data.Write("data\\config\\config.txt", "stray words\n(shortCutKeys [pause p])\n");
    CaptureLog log;
    {
        // The global log pointer is redirected for this block only and put back before the local
        // log is destroyed.
        ScopedValue logInUse(debugLog, &log);
        gameSession.Init();
    }
    ASSERT_NE(keyBindings.Find("pause"), nullptr);
    EXPECT_EQ(Keys(keyBindings.Find("pause")), "p");
    EXPECT_NE(log.lines.find("\"data\\config\\config.txt\": 2 item(s) outside any list skipped, the first \"stray\""),
              std::string::npos)
        << log.lines;
    // Init filled the global table, not the fixture's own, so it has to be emptied by hand for the
    // tests that follow.
    keyBindings.Clear();
}

TEST_F(KeyBindingsTest, KeySlots) {
    KeyBinding b("x");
    // Filling slot 2 of an empty binding raises the count to 3 and leaves slots 0 and 1 empty;
    // FirstKey passes over those.
    b.SetKeyAt(KeyCode("w"), 2);
    EXPECT_EQ(b.keyCount, 3);
    EXPECT_EQ(b.FirstKey(), KeyCode("w"));
    b.SetKeyAt(KeyCode("a"), 3);
    b.SetKeyAt(0, 3);
    EXPECT_EQ(b.keyCount, 3);
    // Clearing the last used slot trims the count back over all trailing empty slots, here from 3
    // straight to 0.
    b.SetKeyAt(0, 2);
    EXPECT_EQ(b.keyCount, 0);
    EXPECT_EQ(b.FirstKey(), 0);
    b.SetKeyAt(KeyCode("a"), 4);  // no such slot
    EXPECT_EQ(b.keyCount, 0);

    for (const char* k : {"a", "b", "c", "d", "e"}) b.AddKey(KeyCode(k));
    EXPECT_EQ(Keys(&b), "a b c d");
    b.SetSingleKey(KeyCode("z"));
    EXPECT_EQ(Keys(&b), "z");
    EXPECT_EQ(b.keys[1], 0);

    KeyBinding copy("y");
    copy.locked = 1;
    // With false, only the keys are taken over and the target keeps its name and lock. With true
    // the name is copied as well, even a null one.
    copy.CopyFrom(b, false);
    EXPECT_STREQ(copy.name, "y");
    EXPECT_EQ(Keys(&copy), "z");
    EXPECT_TRUE(copy.locked);
    copy.CopyFrom(KeyBinding(), true);
    EXPECT_EQ(copy.name, nullptr);
    EXPECT_EQ(copy.keyCount, 0);
}

TEST_F(KeyBindingsTest, StoredKeys) {
    const TempFolder temp("veltor_keys");
    const std::string folder = temp.path.string();
    {
        SettingsStore store(folder);
        ReadSection("[camUp up] [pause p] [reload r]", table);
        // A stored value is one byte per slot. Here w sits in the third byte, so the binding gets
        // a count of 3 with two empty slots before it, and the old key, up, no longer triggers it.
        store.Put(kKeyBindingsKey, "camUp", SettingValue{SettingType::Binary, {0, 0, uint8_t(KeyCode("w")), 0}});
        store.Put(kKeyBindingsKey, "pause", SettingValue{SettingType::Binary, {1, 2, 3, 4, 5}});  // too long
        store.Put(kKeyBindingsKey, "unknownAction", SettingValue{SettingType::Binary, {1, 2, 3, 4}});
        store.Put(kKeyBindingsKey, "reload", SettingValue{SettingType::Binary, {}});  // empty: nothing to read
        {
            LogCapture log;
            // One unreadable value does not fail the whole read: pause keeps its configured key,
            // and a stored name that the table lacks creates no binding.
            ASSERT_TRUE(table.ReadRegistry(kKeyBindingsKey, &store));
            // The binding that cannot be read says so, with the file.
            EXPECT_NE(LogCapture::Text().find("\"" + store.Path() + "\": the key binding pause holds 5 bytes, more "
                                              "than its 4 key slots"),
                      std::string::npos)
                << LogCapture::Text();
        }

        KeyBinding* camUp = table.Find("camUp");
        EXPECT_EQ(camUp->keyCount, 3);
        Strike(KeyCode("w"));
        EXPECT_EQ(camUp->WasStruck(), KeyCode("w"));
        Strike(KeyCode("up"));
        EXPECT_EQ(camUp->WasStruck(), 0);
        EXPECT_EQ(Keys(table.Find("pause")), "p");
        EXPECT_EQ(Keys(table.Find("reload")), "r");
        EXPECT_EQ(table.Find("unknownAction"), nullptr);

        table.Find("reload")->SetKeyAt(KeyCode("f2"), 1);
        ASSERT_TRUE(table.WriteRegistry(kKeyBindingsKey, &store));
    }
    // The first store went out of scope with the block above, so these values come from what was
    // saved in the folder.
    SettingsStore reopened(folder);
    SettingValue value;
    ASSERT_TRUE(reopened.Get(kKeyBindingsKey, "reload", value));
    EXPECT_EQ(value.bytes, (std::vector<uint8_t>{uint8_t(KeyCode("r")), uint8_t(KeyCode("f2")), 0, 0}));
    KeyBindingTable other;
    // The action must exist in the table before its stored keys can be applied; x is then replaced
    // by r and f2.
    ReadSection("[reload x]", other);
    ASSERT_TRUE(other.ReadRegistry(kKeyBindingsKey, &reopened));
    EXPECT_EQ(Keys(other.Find("reload")), "r f2");

    // A store that cannot be written says so.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    // A privileged user can write despite the permissions, so the failure is expected only where
    // they take effect.
    if (access(folder.c_str(), W_OK) != 0) {
        EXPECT_FALSE(other.WriteRegistry(kKeyBindingsKey, &reopened));
    }
    // Without write permission on the folder its contents could not be removed.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(folder);
}

TEST_F(KeyBindingsTest, AlternativesAndConsume) {
    ReadSection("[pause p]", table);
    KeyBinding widget;
    widget.AddKey(KeyCode("a"));
    // Adding 0 uses up a slot, so b lands in slot 2 and the count is 3.
    widget.AddKey(0);
    widget.AddKey(KeyCode("b"));
    widget.alternative = table.Find("pause");

    // p is not among the widget's own keys; the stroke is found through its alternative.
    Strike(KeyCode("p"));
    EXPECT_EQ(widget.WasStruck(), KeyCode("p"));
    Strike(KeyCode("b"));
    EXPECT_EQ(widget.WasStruck(), KeyCode("b"));
    EXPECT_EQ(widget.IsDown(), KeyCode("b"));
    // Consuming clears the press on the keyboard itself, so other readers of that key no longer
    // see it either.
    widget.Consume();
    EXPECT_EQ(widget.WasStruck(), 0);
    EXPECT_FALSE(keyboard.WasPressed(KeyCode("b")));

    // The key is held without a press being recorded, so it is down but not struck.
    keyboard.live.SetDown(KeyCode("a"), true);
    keyboard.Update();
    EXPECT_EQ(widget.IsDown(), KeyCode("a"));
    EXPECT_EQ(widget.WasStruck(), 0);
    widget.keyCount = 0;  // slots beyond the count are ignored
    EXPECT_EQ(widget.IsDown(), 0);
    widget.keyCount = 3;

    localStrings.Set("key.a", "A");
    localStrings.Set("key.p", "P");
    std::string buffer = "Pause";
    // The second argument is the position to write from: the buffer's size appends, 0 overwrites
    // the old text. The empty slot and b, which has no caption string, are skipped, and P comes
    // from the alternative.
    EXPECT_STREQ(widget.GetCaption(buffer, buffer.size()), "Pause [A] [P]");
    buffer = "old text";
    EXPECT_STREQ(widget.GetCaption(buffer, 0), " [A] [P]");
    EXPECT_STREQ(widget.GetKeyCaptionAt(0), "A");
    EXPECT_EQ(widget.GetKeyCaptionAt(1), nullptr);  // an empty slot
    EXPECT_EQ(widget.GetKeyCaptionAt(7), nullptr);
    widget.alternative = nullptr;
    widget.SetSingleKey(KeyCode("z"));
    EXPECT_EQ(widget.GetCaption(buffer, 0), nullptr);  // no key has a caption
}

TEST_F(KeyBindingsTest, Captions) {
    const std::string longName(40, 'n');  // a long action name has its caption all the same
    ReadSection("[camUp up] [" + longName + " q]", table);
    // Without a "shortcut." string the action's own name serves as caption. Key captions have no
    // such fallback and stay null until a "key." string exists.
    EXPECT_STREQ(GetShortcutCaption(table.Find("camUp")), "camUp");
    localStrings.Set("shortcut.camUp", "Camera up");
    localStrings.Set(("shortcut." + longName).c_str(), "Long");
    EXPECT_STREQ(GetShortcutCaption(table.Find("camUp")), "Camera up");
    EXPECT_STREQ(GetShortcutCaption(table.Find(longName.c_str())), "Long");
    KeyBinding unnamed;
    EXPECT_EQ(GetShortcutCaption(&unnamed), nullptr);
    EXPECT_EQ(GetShortcutCaption(nullptr), nullptr);

    EXPECT_EQ(GetKeyCaption(0), nullptr);
    EXPECT_EQ(GetKeyCaption(KeyCode("up")), nullptr);
    localStrings.Set("key.up", "Up arrow");
    EXPECT_STREQ(GetKeyCaption(KeyCode("up")), "Up arrow");
}

TEST_F(KeyBindingsTest, WellKnownActions) {
    ReadSection("[screen_shot f12] [spell3 3] [camUp up]", keyBindings);
    BindKeyGlobals();
    EXPECT_EQ(screenShotKey, keyBindings.Find("screen_shot"));
    // Spell actions are numbered from 1 and the array from 0, so spell3 is at index 2.
    EXPECT_EQ(spellKeys[2], keyBindings.Find("spell3"));
    EXPECT_EQ(camUpKey, keyBindings.Find("camUp"));
    for (KeyBinding* missing : {camDownKey, camLeftKey, camRightKey, camZoomInKey, camZoomOutKey, camDefaultKey,
                                reloadKey, pauseKey, quickSaveKey, quickLoadKey, spellKeys[0], spellKeys[7]})
        EXPECT_EQ(missing, nullptr);
    keyBindings.Clear();
    // The globals point at the table's records, so they must be bound again after a Clear; names
    // no longer found become null.
    BindKeyGlobals();
    EXPECT_EQ(camUpKey, nullptr);
}
}  // namespace
