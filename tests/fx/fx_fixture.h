#pragma once
// What the effect tests share: a host object placed in a location and effect files written into a
// temporary data root.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shell/frame_loop.h"
#include "support/data_folder.h"
#include "foundation/math/fast_math.h"
#include "foundation/formats/parcon.h"
#include "fx/core/effect.h"
#include "models/objects/game_object.h"
#include "support/stub_game_object.h"
#include "world/location/location.h"

// An object of class Base that does nothing of its own and is always in view.
template <class Base = GameObject>
class InViewObject : public StubObject<Base> {
public:
    bool CheckVisible() override { return true; }
};

// A host: visible in the current pass when asked, and a recorder of the "dyn" keys handed to it.
class FxHost : public InViewObject<> {
public:
    bool ReadInstance(ParconCursor* key) override {
        const char* name = key->list->Name();
        instanceKeys.push_back(std::string(name ? name : "") + " " + key->NextString(false, ""));
        return true;
    }

    std::vector<std::string> instanceKeys;  // "name first-value"
};

// The lines WriteKeys writes, each with its line feed.
inline std::vector<std::string> WrittenKeys(Effect& effect) {
    char* bytes = nullptr;
    size_t size = 0;
    FILE* file = open_memstream(&bytes, &size);
    effect.WriteKeys(file);
    std::fclose(file);
    std::vector<std::string> lines;
    std::string text(bytes, size);
    std::free(bytes);
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start + 1));
        start = end + 1;
    }
    return lines;
}

class FxTest : public testing::Test {
protected:
    void SetUp() override {
        InitMathTables();
        host.location = &location;
        renderState[0] = 0;
    }
    void TearDown() override {
        renderState[0] = 0;
        frameTime = 0.0;
    }

    // Writes data\fx\<name> and loads it into the effect; the load's answer.
    bool Load(Effect& effect, const std::string& name, const std::string& text) {
        data.Write("data\\fx\\" + name, text);
        return effect.LoadFile(("data\\fx\\" + name).c_str());
    }

    DataFolder data;
    Location location;
    FxHost host;
};
