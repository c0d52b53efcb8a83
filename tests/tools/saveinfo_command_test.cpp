// datatool saveinfo on records written by the program's own writer, and datatool bin on a saved
// game that the session wrote.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "characters/actor/actor.h"
#include "datatool_run.h"
#include "foundation/formats/chunk_writer.h"
#include "foundation/math/fast_math.h"
#include "game/session/game_session.h"
#include "game/saves/save_info.h"
#include "level/dynamic_object_manager.h"
#include "support/data_folder.h"
#include "support/temp_folder.h"
#include "world/location/location.h"

namespace {
// Named apart: the folder's test files share one translation unit in the unity build.
namespace saveinfo_command {

class SaveInfoCommand : public testing::Test {
protected:
    TempFolder temp{"veltor_saveinfo"};
    // Built from temp.path, so temp has to be declared first.
    const std::string root = temp.path.string();
};

TEST_F(SaveInfoCommand, PrintsTheRecordAsTheGoldenLine) {
    SaveInfo info;
    info.time = 1700000000;
    info.flags = SaveInfo::kNameIsKey;
    // A byte above 0x7F and a pair of quotes make the golden line cover the conversion and
    // escaping of names.
    info.name = "auto_s\xe9 \"q\"";
    ASSERT_TRUE(info.Write((temp / "auto.inf").c_str()));
    std::string out, err;
    ASSERT_EQ(RunSubcommand(root, "saveinfo", {(temp / "auto.inf").string()}, out, err), 0) << err;
    const std::filesystem::path golden = std::filesystem::path(VELTOR_TEST_DATA_DIR) / "tools/saveinfo_auto.golden";
    // When a rewrite is asked for, the output becomes the golden file and there is nothing left to
    // compare.
    if (!RewriteGoldenWhenAsked(golden, out)) {
        EXPECT_EQ(out, ReadWholeFile(golden));
    }
}

TEST_F(SaveInfoCommand, AbsentValuesUnreadableFilesAndUsage) {
    // This record holds only a negative flag: the absent time must read as 0, the absent name as
    // null, and -3 must keep its sign.
    ChunkWriter writer;
    writer.BeginList("gi01", 0);
    writer.AddInt("flag", -3);
    writer.EndList(false);
    ASSERT_TRUE(writer.SaveBin((temp / "bare.inf").c_str()));
    writer.Destroy();
    temp.Write("other.inf", "BIN");
    ChunkWriter other;
    // A well-formed chunk file whose list is ui01 instead of gi01, so it is refused for its
    // content, not for its format. The three bytes of other.inf fail earlier, as no complete chunk
    // file.
    other.BeginList("ui01", 0);
    other.AddInt("hero", 1);
    ASSERT_TRUE(other.SaveBin((temp / "user.inf").c_str()));
    other.Destroy();

    std::string out, err;
    EXPECT_EQ(RunSubcommand(root, "saveinfo", {(temp / "bare.inf").string()}, out, err), 0) << err;
    EXPECT_EQ(out, "{\"time\":0,\"flags\":-3,\"name\":null}\n");
    for (const char* name : {"other.inf", "user.inf", "missing.inf"}) {
        EXPECT_EQ(RunSubcommand(root, "saveinfo", {(temp / name).string()}, out, err), kDatatoolUnreadable) << name;
        EXPECT_EQ(out, "");
    }
    EXPECT_EQ(RunSubcommand(root, "saveinfo", {}, out, err), kDatatoolUsageError);
    EXPECT_EQ(RunSubcommand(root, "saveinfo", {"a", "b"}, out, err), kDatatoolUsageError);
}

TEST_F(SaveInfoCommand, BinShowsASavedGameInItsOrder) {
    InitMathTables();
    DataFolder data;
    data.Write("data\\levels\\t\\road.trn", "(size 4 4)\n");
    const char* previous = std::getenv("VELTOR_DATA_DIR");
    // The value is copied because setenv may invalidate the pointer getenv returned. An empty
    // optional records that the variable was not set, so that the end of the test can unset it
    // again.
    const std::optional<std::string> previousDataDir = previous ? std::optional<std::string>(previous) : std::nullopt;
    // The relative save folder is resolved against this variable, which puts the game at
    // saves/shown.sav under temp, where the bin run below looks for it.
    setenv("VELTOR_DATA_DIR", root.c_str(), 1);
    gameSession.SetSaveDir("saves");
    Location* road = gameSession.LoadLocation("data\\levels\\t\\road.trn", 1);
    ASSERT_NE(road, nullptr);
    // A game is saved with its hero.
    auto* hero = new Actor;
    road->dynamicObjects->Add(hero, true);
    road->SetHero(hero);
    // The result is kept and asserted only after the cleanup. A failing ASSERT returns at once,
    // and would leave the session's locations, its save folder and the changed environment to
    // later tests.
    const bool saved = gameSession.SaveGame("shown", "shown", false);
    gameSession.ReleaseLocations();
    gameSession.FreeSaveTree();
    gameSession.SetSaveDir(nullptr);
    if (previousDataDir) setenv("VELTOR_DATA_DIR", previousDataDir->c_str(), 1);
    else unsetenv("VELTOR_DATA_DIR");
    ASSERT_TRUE(saved);

    std::string out, err;
    ASSERT_EQ(RunSubcommand(root, "bin", {(temp / "saves/shown.sav").string()}, out, err), 0) << err;
    // Each search starts where the previous tag was found, so the tags must appear in this order,
    // with other text allowed between them. The quotes are part of each tag, which keeps "trn"
    // from matching inside "trns" or "trnL".
    size_t at = 0;
    for (const char* tag : {"\"cfg\"", "\"hero\"", "\"msc\"", "\"trns\"", "\"trn\"", "\"file\"", "\"trnL\"", "\"aTrn\""}) {
        const size_t found = out.find(tag, at);
        ASSERT_NE(found, std::string::npos) << tag << " in " << out;
        at = found;
    }
}

}  // namespace saveinfo_command
}  // namespace
