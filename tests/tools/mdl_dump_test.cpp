// datatool mdl-dump: the demo worm against its golden outputs, a library-format model field by
// field, a played model's bones and due events, and the exits for what is no model or no usage.
// VELTOR_UPDATE_GOLDEN=1 rewrites the golden file instead of comparing (only when asked for).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "data_command_test.h"
#include "demo_models.h"
#include "fx/core/effect_library.h"
#include "models/skeletal_fixture.h"

namespace {

// Runs datatool mdl-dump on skeletal models and checks the JSON by golden files, by exact text and
// by numbers parsed back out of it. The tests put a model and its parts into the fixture's data
// store, as bytes from the skeletal fixture or copies of committed files, then call Run, which
// returns the exit code and leaves the two streams in out and err. With --play and --time the
// command also prints posed bones and due events. After every test the shared effect library must
// be empty again.
std::string ReadFile(const std::filesystem::path& path) {
    // Binary mode keeps line ends as they are, so golden files compare byte for byte. A file that
    // cannot be opened reads as an empty string, and the comparison or run that uses it then
    // fails.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class MdlDumpCommand : public DataCommandTest {
protected:
    MdlDumpCommand() : DataCommandTest("mdl-dump") {}
    // effectLibrary outlives a single run, so an effect that a dumped model loaded and did not
    // release would still be listed here.
    void TearDown() override { EXPECT_TRUE(effectLibrary.entries.empty()) << "every effect use given back"; }
};

// The committed worm.mdl over the worm files the build generates, with the demo halo in reach: as
// loaded, and posed 1.25 s into its idle sway.
TEST_F(MdlDumpCommand, DemoWormMatchesItsGoldenOutputs) {
    const std::filesystem::path tests = VELTOR_TEST_DATA_DIR;
    const std::filesystem::path repository = tests.parent_path().parent_path();
    data.Write("data\\models\\demo\\worm\\worm.mdl", ReadFile(repository / "data/models/demo/worm/worm.mdl"));
    data.Write("data\\fx\\demo\\halo.glow", ReadFile(repository / "data/fx/demo/halo.glow"));
    for (const DemoModel& model : DemoModels()) {
        // The demo models' paths are relative to the data directory, so the prefix is added here;
        // models outside the worm's directory are skipped.
        if (std::string(model.path).find("worm/") != std::string::npos) data.Write("data/" + std::string(model.path), model.make());
    }
    struct Case {
        std::vector<std::string> args;
        const char* golden;
    } cases[] = {
        {{"data/models/demo/worm/worm.mdl"}, "mdl_worm.json"},
        {{"--play", "idle", "--time", "1.25", "data/models/demo/worm/worm.mdl"}, "mdl_worm_idle.json"},
    };
    const char* update = std::getenv("VELTOR_UPDATE_GOLDEN");
    for (const Case& c : cases) {
        ASSERT_EQ(Run(c.args), 0) << err;
        const std::filesystem::path golden = tests / "tools" / c.golden;
        // Any value other than exactly "1" leaves the comparison on. When rewriting, the exit code
        // is still checked first, so output from a failed run never replaces a golden file. The
        // temporary stream closes at the end of its statement.
        if (update && std::string(update) == "1") {
            std::ofstream(golden, std::ios::binary) << out;
            continue;
        }
        EXPECT_EQ(out, ReadFile(golden)) << c.golden << ": run with VELTOR_UPDATE_GOLDEN=1 to accept a deliberate change";
    }
}

// Played: the bones in library order with their matrices, and the events due after the one update,
// each once per loop it passed; events with a tag are not due for the tool, which asks with none.
TEST_F(MdlDumpCommand, PlayedModelGivesItsBonesAndDueEvents) {
    using namespace skeletal_fixture;
    data.Write("data\\m\\body.csf", Text(SkeletonBytes(3)));
    data.Write("data\\m\\skin.cmf", Text(MeshBytes(3)));
    data.Write("data\\m\\bend.caf", Text(AnimationBytes(3, 2.0f)));
    // The animation lasts 2 s. Its TAIL step at 0.6 is there to be left out of the due events, and
    // the group has bend as its single member, so playing the group can pick nothing else.
    data.Write("data\\m\\m.mdl",
               "(skeleton body.csf) (mesh skin.cmf [skin.tga])\n"
               "(animation bend.caf bend (step 0.5) (step TAIL 0.6) (sound 1.5 a.wav))\n"
               "(animationGroup rest bend 1)\n");
    // Bone i at rest: unturned, i units along x.
    auto expectRest = [&](bool rest) {
        // The search for the bones starts behind the index, so an equal text earlier in the output
        // cannot be taken for a bone.
        const size_t bones = out.find("}],\"bones\":[{\"name\":\"bone_0\",\"matrix\":[");
        ASSERT_NE(bones, std::string::npos) << "right after the index: " << out;
        for (int bone = 0; bone < 3; ++bone) {
            const std::string name = "{\"name\":\"bone_" + std::to_string(bone) + "\",\"matrix\":[";
            const size_t at = out.find(name, bones);
            ASSERT_NE(at, std::string::npos) << name;
            // Reads the twelve numbers of the matrix: nine for the rotation, then three for the
            // translation. ignore(1) drops the comma after each number, or the closing bracket
            // after the last.
            std::istringstream values(out.substr(at + name.size()));
            float m[12];
            for (float& value : m) {
                values >> value;
                values.ignore(1);
            }
            const float expected[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, static_cast<float>(bone), 0, 0};
            bool same = true;
            for (int i = 0; i < 12; ++i) same = same && std::abs(m[i] - expected[i]) < 1e-5f;
            // With rest false, every one of the three bones has to be off its rest matrix; a
            // single moved bone is not enough.
            EXPECT_EQ(same, rest) << "bone " << bone << ": " << out;
        }
    };
    // At time 0 nothing has moved and no event is due, which gives the base to compare the later
    // pose with.
    ASSERT_EQ(Run({"--play", "bend", "--time", "0", "data\\m\\m.mdl"}), 0) << err;
    expectRest(true);
    EXPECT_NE(out.find("]}],\"due\":[]}\n"), std::string::npos) << out;

    ASSERT_EQ(Run({"--time", "4.75", "--play", "rest", "data\\m\\m.mdl"}), 0) << err;
    const std::string step = "{\"time\":0.5,\"type\":1,\"tag\":\"\"}";
    const std::string sound = "{\"time\":1.5,\"type\":4,\"tag\":\"\"}";
    // 4.75 s is two full loops of 2 s and 0.75 s of the third. The step at 0.5 is passed at 0.5,
    // 2.5 and 4.5, the sound at 1.5 is passed at 1.5 and 3.5, hence three and two. The list goes
    // event by event, not by the time each was passed.
    EXPECT_NE(out.find(",\"due\":[" + step + "," + step + "," + step + "," + sound + "," + sound + "]}\n"),
              std::string::npos)
        << out;
    // 0.75 s into the third loop: the first two bones bend; the last, without a track, does too by
    // its parents, so none is at rest.
    expectRest(false);

    // --play and --time are valid only together, and the time must be a finite number with nothing
    // after it. These mistakes give 64; a name that the model does not have is found after loading
    // and gives 2. In each case standard output stays empty.
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* message;
    } cases[] = {
        {{"--play", "gone", "--time", "1", "data\\m\\m.mdl"}, 2, "data\\m\\m.mdl: no animation or animation group \"gone\""},
        {{"--play", "bend", "data\\m\\m.mdl"}, 64, "usage:"},
        {{"--time", "1", "data\\m\\m.mdl"}, 64, "usage:"},
        {{"--play", "bend", "--time", "1s", "data\\m\\m.mdl"}, 64, "\"1s\""},
        {{"--play", "bend", "--time", "nan", "data\\m\\m.mdl"}, 64, "\"nan\""},
        {{"data\\m\\m.mdl", "--play", "bend", "--time"}, 64, "usage:"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.args), c.code) << c.message;
        EXPECT_EQ(out, "") << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

TEST_F(MdlDumpCommand, LibraryModelWithMaterialsGroupsAndIndex) {
    using namespace skeletal_fixture;
    data.Write("data\\m\\body.csf", Text(SkeletonBytes(3)));
    data.Write("data\\m\\skin.cmf", Text(MeshBytes(3)));
    data.Write("data\\m\\wave.caf", Text(AnimationBytes(3, 1.5f)));
    // A material without any texture map, which the dump prints with null for both texture and
    // flags.
    data.Write("data\\m\\bare.crf", Text(MaterialBytes({})));
    // \xE9 is a single byte in the model file, and the JSON must carry it as the UTF-8 pair C3 A9.
    // The effect gone.fx is not written anywhere: the dump still succeeds and lists no event for
    // it.
    data.Write("data\\m\\Hero.mdl",
               "(skeleton body.csf)\n"
               "(mesh skin.cmf [Skin\xE9.tga twosided])\n"
               "(material bare.crf)\n"
               "(animation wave.caf [wave wave.AB.CD.3] (pr 20) (speed 2) (step ABCD 0.5 1) (attack 0.75)\n"
               "    (fx 1 gone.fx) (attack2 1.25))\n"
               "(animationGroup greet wave 2:1.5)\n"
               "(rotate90 1) (scale 0.5) (pivot 1 -2 3.25)\n");
    ASSERT_EQ(Run({"DATA\\M\\HERO.MDL"}), 0) << err;
    // In the animation's bracket the first word is the name and the rest are aliases. The index
    // splits wave.AB.CD.3 into base, two tags and number 3, and both entries take weight 20 from
    // (pr 20). Event times and the duration are not divided by the speed of 2. attack and attack2
    // share no type: 8 with ordinal 0 and 24 with ordinal 1. The group member 2:1.5 is weight 2,
    // repeat 1.5.
    EXPECT_EQ(out,
              "{\"name\":\"data\\\\m\\\\hero.mdl\",\"rotate90\":1,\"scale\":0.5,\"pivot\":[1,-2,3.25],\"box\":null,"
              "\"materials\":[{\"texture\":\"Skin\xC3\xA9.tga\",\"flags\":\"0x00210002\"},"
              "{\"texture\":null,\"flags\":null}],"
              "\"animations\":[{\"name\":\"wave\",\"aliases\":[\"wave.AB.CD.3\"],\"file\":\"data\\\\m\\\\wave.caf\","
              "\"speed\":2,\"pr\":20,\"duration\":1.5,\"boxes\":0,\"events\":["
              "{\"time\":0.5,\"type\":1,\"tag\":\"ABCD\",\"ordinal\":0},"
              "{\"time\":0.75,\"type\":8,\"tag\":\"\",\"ordinal\":0},"
              "{\"time\":1.25,\"type\":24,\"tag\":\"\",\"ordinal\":1}]}],"
              "\"groups\":[{\"name\":\"greet\",\"members\":[{\"animation\":\"wave\",\"weight\":2,\"repeat\":1.5}]}],"
              "\"index\":[{\"base\":\"wave\",\"tag1\":\"\",\"tag2\":\"\",\"number\":0,\"animation\":\"wave\",\"weight\":20},"
              "{\"base\":\"wave\",\"tag1\":\"AB\",\"tag2\":\"CD\",\"number\":3,\"animation\":\"wave\",\"weight\":20}]}\n");
}

TEST_F(MdlDumpCommand, FailuresExitTwoNamingTheFile) {
    data.Write("data\\m\\bad.mdl", "(skeleton bad.raw)");
    // Announces two bones but closes the list without one, so the skeleton is at fault and its
    // file, not the model's, must be named.
    data.Write("data\\m\\bad.raw", "(Skeleton BonesCount 2 (Bones end))");
    data.Write("data\\m\\lib.mdl", "(skeleton gone.csf)");
    struct Case {
        const char* path;
        const char* message;
    } cases[] = {
        {"data\\m\\bad.mdl", "data\\m\\bad.raw: "},
        {"data\\m\\lib.mdl", "Cal3d file: data\\m\\gone.csf load error."},
        {"data\\m\\none.mdl", "data\\m\\none.mdl"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run({c.path}), 2) << c.path;
        EXPECT_EQ(out, "") << c.path;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.path << ": " << err;
    }
    // Exactly one model path is required: none and two are both usage errors, not load failures.
    EXPECT_EQ(Run({}), 64);
    EXPECT_EQ(Run({"a.mdl", "b.mdl"}), 64);
}

}  // namespace
