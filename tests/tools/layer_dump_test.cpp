// datatool layer-dump: the JSON form of a model effect definition, its failures, and the demo
// definitions with the list that the configuration names.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "datatool_fixture.h"
#include "datatool_run.h"
#include "foundation/logging/missing_lookup.h"
#include "support/missing_lookups.h"
#include "demo_models.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_library.h"

namespace {
// Checks how datatool layer-dump turns a model effect definition into one line of JSON. The tests
// write definition files below the fixture's data directory, run the command on their data paths
// and compare standard output and standard error. The last test goes on from the command to
// ModelEffectLibrary, loading the committed list in the same process, and so relies on the data
// root that the earlier runs set.
class LayerDumpCommand : public DatatoolDataTest {
protected:
    LayerDumpCommand() : DatatoolDataTest("layer-dump") {}
};

TEST_F(LayerDumpCommand, PrintsEveryField) {
    // The color values show the clamping and rounding: 2 becomes FF, -1 becomes 00, and 0.5 times
    // 255 is 127.5, cut to 7F; the fourth value is the alpha and stands first in 0xFFFF007F. The
    // texture's leading dot means the definition's own directory, so .\Ice is printed as
    // data\fx\ice.
    Write("fx/Shell.Layer", R"((dist 0.1) (color 2 -1 0.5 1) (lights 0) (addU 0.3) (addV -1e-3) (texture .\Ice)
(modelAlpha 0.5) (level -2) (timeStart 1) (timeStop 2.5) (defaultTime 9) (onAttached 0) (state PARENT_ONLY FORCE_ALPHA)
(name "Ice \"Shell\""))");
    std::string out, err;
    // Standard error is compared as a whole below, so the run has to start with no lookups
    // recorded by earlier tests.
    ClearMissingLookups();
    ASSERT_EQ(Run({"data\\fx\\Shell.Layer"}, out, err), 0) << err;
    // A texture that cannot be read is reported but does not fail the command: the exit code is 0
    // and the path is still printed.
    EXPECT_EQ(err,
              "missing texture \"data\\fx\\ice\", asked by the texture loader\n"
              "warning: data\\fx\\ice: no readable .rds, .bmp, .jpg or .tga file for this texture\n")
        << "problems on standard error";
    EXPECT_EQ(out,
              R"JSON({"file":"data\\fx\\shell.layer","name":"Ice \"Shell\"","dist":0.100000001,"color":"0xFFFF007F","addU":0.300000012,"addV":-0.00100000005,"texture":"data\\fx\\ice","modelAlpha":0.5,"level":-2,"timeStart":1,"timeStop":2.5,"defaultTime":9,"onAttached":0,"flags":"0x0000000A","noLights":true})JSON"
              "\n");

    // An empty file is a valid definition: every field takes its default and the name comes from
    // the file's stem. The exact comparison also needs Run to replace the text left in out by the
    // first run.
    Write("fx/plain.txt", "");
    ASSERT_EQ(Run({"data\\fx\\plain.txt"}, out, err), 0) << err;
    EXPECT_EQ(out,
              R"JSON({"file":"data\\fx\\plain.txt","name":"plain","dist":1,"color":"0x33FFFFFF","addU":0.200000003,"addV":0.200000003,"texture":null,"modelAlpha":1,"level":0,"timeStart":0,"timeStop":0,"defaultTime":0,"onAttached":1,"flags":"0x00000000","noLights":false})JSON"
              "\n");
}

TEST_F(LayerDumpCommand, FailuresExitTwoNamingTheFile) {
    Write("fx/short.txt", "(dist 1)\n(color 1 1)");
    ExpectFailures({
        {"data\\fx\\missing.txt", "datatool layer-dump: \"data\\fx\\missing.txt\": cannot open the file\n"},
        {"data\\fx\\short.txt", "Plik: data\\fx\\short.txt"},
        {"data\\fx\\short.txt", "Linia: 2\n"},
    });
}

// The committed definitions and list over the textures the build generates: both load from the list
// with the names the game starts them by.
TEST_F(LayerDumpCommand, DemoLayersLoadFromTheirList) {
    const std::filesystem::path repository = std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path();
    for (const char* name : {"glow.txt", "frost.txt", "layers.txt"})
        Write(std::string("models/layers/") + name, ReadWholeFile(repository / "data/models/layers" / name));
    // The textures must be in place before the first run, since a missing one would be reported
    // and standard error is expected to stay empty.
    for (const DemoModel& file : LayerDemoTextures()) Write(file.path, file.make());
    const std::string config = ReadWholeFile(repository / "data/config/config.txt");
    // Ties the committed config to the list loaded further down; without this the list could load
    // here while the config names another.
    EXPECT_NE(config.find("(dynModelLayers data\\models\\layers\\layers.txt)"), std::string::npos);

    std::string out, err;
    ASSERT_EQ(Run({"data\\models\\layers\\glow.txt"}, out, err), 0) << err;
    EXPECT_EQ(err, "");
    for (const char* part : {"\"name\":\"glow\"", "\"texture\":\"data\\\\models\\\\layers\\\\glow\"", "\"noLights\":true"})
        EXPECT_NE(out.find(part), std::string::npos) << part << " in " << out;
    ASSERT_EQ(Run({"data\\models\\layers\\frost.txt"}, out, err), 0) << err;
    for (const char* part : {"\"name\":\"Frost\"", "\"flags\":\"0x00000005\""})
        EXPECT_NE(out.find(part), std::string::npos) << part << " in " << out;

    // The run left the data root here.
    ModelEffectLibrary library;
    library.LoadList("data\\models\\layers\\layers.txt");
    ASSERT_EQ(library.byName.count, 2);
    // The library is asked by the definitions' names, not by file names: frost.txt is found as
    // "Frost". The null checks are ASSERTs because the last line dereferences the result.
    ASSERT_NE(library.Find("glow"), nullptr);
    ASSERT_NE(library.Find("Frost"), nullptr);
    EXPECT_TRUE(library.Find("Frost")->HasFlag(ModelEffectDefinition::kHideModel));
}

}  // namespace
