#pragma once
// A current location whose level objects are read from location-file text through the level object
// factory, with the event kinds registered, for the active box, light point and path-control tests.

#include <gtest/gtest.h>

#include <string>

#include "event_fixture.h"
#include "events/event_object_kinds.h"
#include "foundation/formats/parcon.h"
#include "level/level_object_manager.h"
#include "models/object_entry.h"

class PlacedEventObjectsTest : public event_fixture::EventFixture {
protected:
    void SetUp() override {
        EventFixture::SetUp();
        RegisterEventObjectKinds();
    }

    // Reads "objects (obj ...) ..." into the location.
    void ReadObjects(const std::string& text) {
        size_t position = 0;
        std::string buffer;
        ParconList* list = ParconParseString(true, text.c_str(), &position, buffer);
        ASSERT_NE(list, nullptr) << text;
        ParconCursor cursor(list);
        location.levelObjects->ReadObjects(cursor, nullptr, nullptr, 0.0f);
        ParconFreeNodeList(list);
    }
    template <class T>
    T* Named(const char* name) {
        return dynamic_cast<T*>(location.levelObjects->FindByName(name, 0));
    }
};
