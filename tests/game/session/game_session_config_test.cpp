// The game's configuration file as the session reads it at start-up: the model layer list it names.

#include <gtest/gtest.h>

#include <string>

#include "support/data_folder.h"
#include "game/session/game_session.h"
#include "models/effects/model_effect_definition.h"
#include "models/effects/model_effect_library.h"
#include "support/log_capture.h"

namespace {

// The list's definitions are loaded; a damaged list (a file that is missing, a list left open) is
// loaded as far as it goes and said in the log with the list file and line.
TEST(GameSessionConfigTest, TheLayerListIsLoadedAndItsDamageLogged) {
    DataFolder data;
    data.Write("data\\config\\config.txt", "(dynModelLayers data\\models\\layers\\layers.txt)\n");
    data.Write("data\\models\\layers\\glow.txt", "(level 2)");
    data.Write("data\\models\\layers\\frost.txt", "(level 3)");
    data.Write("data\\models\\layers\\layers.txt", "# layers\n.\\glow.txt\n.\\gone.txt\n(.\\frost.txt\n");
    {
        LogCapture log;
        gameSession.Init();
        const std::string& text = LogCapture::Text();
        EXPECT_NE(text.find("data\\models\\layers\\layers.txt, line 3: model effect \"data\\models\\layers\\gone.txt\": "
                            "cannot open the file"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("\"data\\models\\layers\\layers.txt\": 1 list(s) not closed at the end of the input (the "
                            "first opened in \"data\\models\\layers\\layers.txt\", line 4)"),
                  std::string::npos)
            << text;
    }
    ASSERT_NE(modelEffectLibrary.Find("glow"), nullptr);
    EXPECT_EQ(modelEffectLibrary.Find("glow")->level, 2);
    EXPECT_EQ(modelEffectLibrary.byFile.count, 1);
    modelEffectLibrary.Clear();
}

}  // namespace
