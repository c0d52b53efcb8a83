// The game's configuration file: what each key sets, the values it clamps or refuses, the language
// folder's file over the main one, and a missing required value naming the file and line.

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/draw/light_manager.h"
#include "app/shell/startup.h"
#include "characters/ai/balance.h"
#include "characters/actor/actor.h"
#include "characters/ai/level_scaling.h"
#include "support/data_folder.h"
#include "foundation/logging/exception.h"
#include "fx/core/effect_library.h"
#include "game/session/game_config.h"
#include "foundation/text/localisation.h"
#include "game/session/game_session.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"
#include "world/sky/time_environment_table.h"

namespace {

// Read writes each test's text to this path and parses it from there, so the line numbers expected
// in the log count from the start of that text.
constexpr const char* kConfig = "data\\config\\config.txt";

// The process-wide values the reader sets, put back to their start values on both ends.
class GameConfigTest : public ::testing::Test {
protected:
    void SetUp() override { ResetShared(); }
    // Only the fixture's own session is freed here; a test that reads into another session has to
    // free that one itself.
    void TearDown() override {
        session.FreeConfig();
        ResetShared();
    }
    static void ResetShared() {
        // The reader writes into globals as well as into the session, so a fresh GameSession alone
        // would still show what an earlier read left behind.
        ResetConfigValues();
        for (uint8_t& part : programVersion) part = 0;
        // Index 3 holds the leading number of the version, so the start value packs to 0x02000000,
        // which the version rows compare against.
        programVersion[3] = 2;  // 2.0.0.0
    }
    // The target is a parameter so that the table test can read each row into a session of its
    // own.
    void Read(GameSession& target, const std::string& text) {
        data.Write(kConfig, text);
        target.ReadConfig(kConfig);
    }

    // Declared before the session, so it is destroyed after it.
    DataFolder data;
    GameSession session;
};

uint32_t PackedVersion() {
    return static_cast<uint32_t>(programVersion[3]) << 24 | programVersion[2] << 16 | programVersion[1] << 8 | programVersion[0];
}

TEST_F(GameConfigTest, KeysSetTheirValues) {
    struct Case {
        const char* text;
        // Gets the session because some keys land in it; the others land in globals, which the
        // check reads directly.
        std::function<void(const GameSession&)> check;
        // The two cases are not equally strict: null demands an empty log, so any warning at all
        // fails the row, while a text only has to occur somewhere in the log.
        const char* logged;  // a part of the log line the file must give; null: none expected
    };
    const Case cases[] = {
        {"(maxLights 8)", [](const GameSession&) {
             EXPECT_EQ(lightManager.hardwareLimit, 8);
             // A single number sets both limits; a second one, as in the next row, sets the
             // software limit alone.
             EXPECT_EQ(lightManager.softwareLimit, 8);
         }, nullptr},
        {"(maxLights 8 4)", [](const GameSession&) {
             EXPECT_EQ(lightManager.hardwareLimit, 8);
             EXPECT_EQ(lightManager.softwareLimit, 4);
         }, nullptr},
        {"(readSpeed 0)\n(readMin -1)", [](const GameSession&) {
             // Values below the floor are raised to it without a warning: 0 becomes 0.01 and -1
             // becomes 0.
             EXPECT_EQ(readSpeed, 0.01f);
             EXPECT_EQ(readMin, 0.0f);
         }, nullptr},
        {"(readSpeed 0.1)\n(readMin 3.5)", [](const GameSession&) {
             EXPECT_EQ(readSpeed, 0.1f);
             EXPECT_EQ(readMin, 3.5f);
         }, nullptr},
        {"(dayTime DAY 1.5)", [](const GameSession&) {
             EXPECT_EQ(dayClock.startPhase, 1);
             // The fraction is capped at 1, so 1.5 ends as 1.0.
             EXPECT_EQ(dayClock.startFraction, 1.0f);
             EXPECT_EQ(dayClock.phase, 1) << "the start time applies at once";
         }, nullptr},
        {"(dayTime SUNSET)", [](const GameSession&) {
             EXPECT_EQ(dayClock.startPhase, 2);
             EXPECT_EQ(dayClock.startFraction, 0.0f);
         }, nullptr},
        {"(dayTime ANY 0.2)", [](const GameSession&) {
             // With an unknown phase name the fraction beside it is not taken either: it ends as
             // 0.5, not the 0.2 in the file.
             EXPECT_EQ(dayClock.startPhase, 3);
             EXPECT_EQ(dayClock.startFraction, 0.5f);
         }, "config.txt, line 1: dayTime \"ANY\" is not SUNRISE, DAY, SUNSET or NIGHT"},
        {"(start MENU)", [](const GameSession& s) {
             EXPECT_EQ(s.startAction.kind, kActionMenu);
             EXPECT_FALSE(s.startAction.argument);
         }, nullptr},
        {"(start GUI title)\n(beginGame BEGIN_NOW)\n(quit SLIDESHOW outro)", [](const GameSession& s) {
             EXPECT_EQ(s.startAction.kind, kActionGui);
             EXPECT_EQ(s.startAction.argument.value_or("?"), "title");
             EXPECT_EQ(s.beginGameAction.kind, kActionBeginNow);
             EXPECT_EQ(s.quitAction.kind, kActionSlideShow);
             EXPECT_EQ(s.quitAction.argument.value_or("?"), "outro");
         }, nullptr},
        {"(quit TRN town)\n(beginGame START x)", [](const GameSession& s) {
             // TRN is a kind that start accepts but quit does not. The kind ends as none, yet the
             // argument is still stored, and nothing is logged.
             EXPECT_EQ(s.quitAction.kind, kActionNone);
             EXPECT_EQ(s.quitAction.argument.value_or("?"), "town");
             EXPECT_EQ(s.beginGameAction.kind, kActionNone);
         }, nullptr},
        {"(start TRN town)\n\n(start (GUI) other)", [](const GameSession& s) {
             EXPECT_EQ(s.startAction.kind, kActionTrn);
             EXPECT_EQ(s.startAction.argument.value_or("?"), "town");
         }, "config.txt, line 3: start: the action kind must be a word"},
        {"(version 1 9 9 9)", [](const GameSession&) { EXPECT_EQ(PackedVersion(), 0x02000000u); }, nullptr},
        {"(version 3 1 0 7)", [](const GameSession&) { EXPECT_EQ(PackedVersion(), 0x03010007u); }, nullptr},
        {"(version 200 0 0 0)", [](const GameSession&) { EXPECT_EQ(PackedVersion(), 0x02000000u) << "negative as signed"; },
         nullptr},
        {"(base Town_Hall Gate)\n(portalTime 2)\n(PortalTime 9)\n(skarpHeight 2)\n(useDynTemplates 0)",
         [](const GameSession& s) {
             // The location's name is put in lower case, while the entry's name beside it keeps
             // its capitals.
             EXPECT_EQ(s.baseLocation.value_or("?"), "town_hall");
             EXPECT_EQ(s.baseEntry, "Gate");
             EXPECT_EQ(s.portalTime, 2.0f) << "keys are case-sensitive";
             // The 2 in the file does not stand; the value ends as 100, without a warning.
             EXPECT_EQ(s.skarpHeight, 100.0f);
             EXPECT_EQ(s.useDynTemplates, 0);
         }, nullptr},
        {"(gameProgress (b 2) stray (a 1))\n(gameProgress (c 3) (a 4))\n(stunTime 2.5)\n(local xx_NOWHERE.nope)",
         [](const GameSession& s) {
             using Row = std::pair<std::string, float>;
             // Rows from both lists gather in one table ordered by name, whatever their order in
             // the file. A name given twice keeps both rows: a 1 does not give way to a 4.
             EXPECT_EQ(s.gameProgress, (std::vector<Row>{{"a", 1.0f}, {"a", 4.0f}, {"b", 2.0f}, {"c", 3.0f}}));
             EXPECT_EQ(s.stunTime, 2.5f);
             // Called with null, setlocale only asks for the current locale: the refused name must
             // leave LC_TIME at "C".
             EXPECT_STREQ(std::setlocale(LC_TIME, nullptr), "C");
         }, "config.txt, line 4: local \"xx_NOWHERE.nope\": this system has no such locale"},
        {"(saveDir My_Saves)", [](const GameSession& s) { EXPECT_EQ(s.saveFolder.value_or("?"), "my_saves"); }, nullptr},
        {"(saveDir /etc)", [](const GameSession& s) { EXPECT_FALSE(s.saveFolder); },
         "config.txt, line 1: saveDir \"/etc\" refused"},
        {"(saveDir ..\\..\\elsewhere)", [](const GameSession& s) { EXPECT_FALSE(s.saveFolder); }, "saveDir"},
        {"(saveDir C:\\games)", [](const GameSession& s) { EXPECT_FALSE(s.saveFolder); }, "saveDir"},
        {"(quests /etc/quests.txt)", [](const GameSession&) {}, "config.txt, line 1: quests \"/etc/quests.txt\" refused"},
        {"(balance (experience 1000 1.5) (armour 0.5) (correctEnemy 1 2 3 4 5) (fightDistFactor2 0.25) (unknown 9)\n"
         "  (expMod (BOSS 5) (NOBODY 9) stray (CHEST 0.5)) (levelMod stray (VERY_LIGHT -4)))",
         [](const GameSession&) {
             EXPECT_EQ(gameBalance.experienceBase, 1000.0f);
             EXPECT_EQ(gameBalance.experienceRatio, 1.5f);
             EXPECT_EQ(gameBalance.armour, 0.5f);
             EXPECT_EQ(gameBalance.correctEnemy[4], 5.0f);
             EXPECT_EQ(gameBalance.fightDistFactor2, 0.25f);
             // Not named in the row, so it must keep 0.14 although the similarly spelt
             // fightDistFactor2 changes.
             EXPECT_EQ(gameBalance.fightDistFactor, 0.14f);
             EXPECT_EQ(gameBalance.expMod[7], 5.0f);
             EXPECT_EQ(gameBalance.expMod[1], 0.5f);
             // The unknown name NOBODY must not write its 9 into any neighbouring slot; this one
             // still holds 8. Unknown names and stray words inside expMod and levelMod pass
             // silently, since the row expects an empty log.
             EXPECT_EQ(gameBalance.expMod[8], 8.0f);
             EXPECT_EQ(gameBalance.levelMod[2], -4);
             EXPECT_EQ(gameBalance.levelMod[3], -1);
         }, nullptr},
        {"(balance\n (experience 0 1.2)\n (experience 2000 1))", [](const GameSession&) {
             EXPECT_EQ(gameBalance.experienceBase, 2000.0f);
             // The ratio of 1 in the second list does not replace 1.2, though the base beside it
             // reads 2000.
             EXPECT_EQ(gameBalance.experienceRatio, 1.2f);
             EXPECT_NEAR(LevelForExperience(2000), 2.0f, 1e-5f) << "the curve keeps its defaults";
         }, "config.txt, line 2: balance experience 0 1.2 refused"},
        // A numeral beyond the float's range keeps its field's value, a word that is no number reads
        // as 0; both are warned about.
        {"(balance\n (experience 2000 1e39)\n (experience nan 1.5)\n (armour inf))", [](const GameSession&) {
             EXPECT_EQ(gameBalance.experienceBase, 2000.0f);
             // 1e39 is above the largest float, about 3.4e38, so the field stays at 1.2, while the
             // check of the pair sees 0 in its place and refuses "2000 0".
             EXPECT_EQ(gameBalance.experienceRatio, 1.2f);
             // Unlike an experience base of 0, an armour of 0 is not refused, so the word "inf"
             // ends as a stored 0.
             EXPECT_EQ(gameBalance.armour, 0.0f);
             EXPECT_NEAR(LevelForExperience(2000), 2.0f, 1e-5f);
             // The row's own text covers just one message, so the others are looked for here,
             // while the loop's LogCapture is still alive.
             EXPECT_NE(LogCapture::Text().find("config.txt, line 2: balance experience 2000 0 refused"),
                       std::string::npos);
             EXPECT_NE(LogCapture::Text().find("config.txt, line 3: experience: the value \"nan\" is no number; "
                                               "it reads as 0"),
                       std::string::npos);
             EXPECT_NE(LogCapture::Text().find("config.txt, line 3: balance experience 0 1.5 refused"),
                       std::string::npos);
             EXPECT_NE(LogCapture::Text().find("config.txt, line 4: armour: the value \"inf\" is no number"),
                       std::string::npos);
         }, "config.txt, line 2: experience: the value \"1e39\" is beyond the float's range; the field keeps its "
            "value\n"},
        // A plain word among the sub-lists is skipped with a warning; the sub-lists after it are read.
        {"(balance (experience 1000 1.5)\n armour 0.5 (farFactor 3)\n (fightDistFactor2 0.25))",
         [](const GameSession&) {
             EXPECT_EQ(gameBalance.experienceBase, 1000.0f);
             // Stands after the stray word on the same line, so it shows that reading goes on past
             // "armour" and its 0.5.
             EXPECT_EQ(gameBalance.farFactor, 3.0f);
             EXPECT_EQ(gameBalance.fightDistFactor2, 0.25f);
         }, "config.txt, line 2: balance \"armour\" skipped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Without this a row would see the globals of the row before it, such as the light limits
        // or a raised version.
        ResetShared();
        GameSession fresh;
        // Made before the read so that the reader's warnings are caught.
        LogCapture log;
        Read(fresh, c.text);
        c.check(fresh);
        // Runs before the log is checked, so a row that expects silence also fails if freeing the
        // session logs something.
        fresh.FreeConfig();
        if (c.logged) EXPECT_NE(LogCapture::Text().find(c.logged), std::string::npos) << LogCapture::Text();
        else EXPECT_EQ(LogCapture::Text(), "");
    }
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_TIME, "C");
}

// Both files go through one Init of the global session. A plain value in the language file
// replaces the main file's, a list of effects is added to, and a key found only in the main file
// stays.
TEST_F(GameConfigTest, PortalEffectsAddUpAndTheLanguageFileOverrides) {
    data.Write("fx\\a.glow", "(size 10)\n");
    data.Write("fx\\b.glow", "(size 20)\n");
    // The file missing.glow is never written: the reader has to leave it out and go on.
    data.Write(kConfig, "(portalFx fx\\a.glow fx\\missing.glow)\n(portalTime 2)\n(readMin 4)\n");
    data.Write("data\\local\\config.txt", "(portalFx fx\\b.glow)\n(portalTime 3)\n");
    // The language folder as at start-up: a test that started the program may have left another.
    {
        // Init has to run inside this block, because the former folder comes back when the block
        // ends.
        ScopedValue<std::string> folder{languageFolder, "data\\local\\"};
        gameSession.Init();
    }
    // One effect from each file, the main file's first; the missing one leaves no empty place.
    ASSERT_EQ(gameSession.portalEffects.size(), 2u);
    EXPECT_EQ(gameSession.portalEffects[0]->name, "fx\\a.glow");
    EXPECT_EQ(gameSession.portalEffects[1]->name, "fx\\b.glow");
    EXPECT_EQ(gameSession.portalTime, 3.0f);
    // The language file does not mention readMin, so the main file's 4 must survive the second
    // read.
    EXPECT_EQ(readMin, 4.0f);
    gameSession.Shutdown();
    EXPECT_TRUE(gameSession.portalEffects.empty());
    // Holds only if nothing else in the process still has an effect in the library, so a test that
    // leaves one behind would fail this one.
    EXPECT_TRUE(effectLibrary.entries.empty()) << "the session gave its effects back";
    // The global session outlives the test and the fixture does not reset it, so the 3 read above
    // is taken back by hand.
    gameSession.portalTime = 1.0f;
}

// The base key needs a location and an entry, and here the entry is missing. The half-read session
// is the fixture's, so TearDown frees it.
TEST_F(GameConfigTest, AMissingRequiredValueNamesTheFileAndLine) {
    try {
        Read(session, "(portalTime 2)\n(base town)\n");
        // Reached only if Read does not throw; without it the test would pass over a missing
        // error.
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_NE(std::strstr(e.text, "config.txt"), nullptr) << e.text;
        EXPECT_NE(std::strstr(e.text, "base"), nullptr) << e.text;
        // The number is the line of the faulty list, the second in the text.
        EXPECT_NE(std::strstr(e.text, ": 2"), nullptr) << e.text;
    }
    // Lists take effect as they are read, so an error does not undo the ones above it.
    EXPECT_EQ(session.portalTime, 2.0f) << "the lists before it were applied";
}

}  // namespace
