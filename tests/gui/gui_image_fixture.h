#pragma once
// Pictures on a Null device (800 x 600) with a temporary data root holding two textures:
// data\gui\btn (64 x 32) and data\gui\big (128 x 64). Definitions are read from data\gui\test.def.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/textures/texture_manager.h"
#include "app/texture_test_util.h"
#include "support/data_folder.h"
#include "support/draw_test_util.h"
#include "foundation/formats/parcon.h"
#include "gui/manager/gui_filter_state.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_image_list.h"
#include "gui/manager/gui_manager.h"

class GuiImageTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        textureManager.device = &d;
        guiFilterState = 0;
        guiManager.Init(nullptr);
        data.Write("data\\gui\\btn.tga", TgaFile(64, 32));
        data.Write("data\\gui\\big.tga", TgaFile(128, 64));
    }
    void TearDown() override {
        list.Clear();
        textureManager.Clear();
        textureManager.device = nullptr;
        DrawTest::TearDown();
    }

    // Reads every top-level "img", "imgBase" and "imgIn" list of the text into list (an "imgIn"
    // becomes a margin picture); returns the last picture read.
    GUIImage* Read(const std::string& text, GUIWindow* window = nullptr) {
        data.Write("data\\gui\\test.def", text);
        parcon.FreeTree();
        if (!parcon.Load("data\\gui\\test.def", true)) return nullptr;
        GUIImage* last = nullptr;
        ParconCursor root(parcon.root);
        while (root.NextList()) {
            ParconCursor entry(root.CurrentList());
            const std::string key = entry.CurrentText() ? entry.CurrentText() : "";
            if (key == "img") {
                last = list.AddImage(entry, window);
            } else if (key == "imgBase") {
                last = list.AddBaseImage(entry, window);
            } else if (key == "imgIn") {
                auto image = std::make_unique<GUIMarginImage>();
                image->Load(entry, window);
                last = image.get();
                list.Insert(image.release());
            }
        }
        return last;
    }

    DataFolder data;
    Parcon parcon;
    GUIImageList list;
};
