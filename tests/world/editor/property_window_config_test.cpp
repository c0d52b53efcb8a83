// The editor's property window sections chosen by a configuration file.

#include "world/editor/property_window_config.h"

#include <gtest/gtest.h>

#include "support/data_folder.h"

namespace {

TEST(PropertyWindowConfigTest, KeywordsSetAndClearTheirSections) {
    DataFolder data;
    const uint32_t initial = propertyWindowSections;
    EXPECT_EQ(initial, 7u);
    ReadPropertyWindowConfig("trnPropWnd.cfg");
    EXPECT_EQ(propertyWindowSections, 7u) << "a missing file changes nothing";

    data.Write("trnPropWnd.cfg", "(BKG 0)\n(RAIN 1)\n(other 1)\n(BALANCE 5)\n(MAP 1)\n(MAP 0)\n(rain 1)\n");
    ReadPropertyWindowConfig("trnPropWnd.cfg");
    EXPECT_EQ(propertyWindowSections, 3u | 8u | 1024u) << "BKG hidden although shown at first; the last MAP wins";
    propertyWindowSections = initial;
}

// Every list of the file is read: a word between them is passed by, not the end of the file.
TEST(PropertyWindowConfigTest, AStrayWordCutsNoKeywordOff) {
    DataFolder data;
    const uint32_t initial = propertyWindowSections;
    data.Write("trnPropWnd.cfg", "(BKG 0) stray\n(MAP 1)\n");
    ReadPropertyWindowConfig("trnPropWnd.cfg");
    EXPECT_EQ(propertyWindowSections, (initial & ~uint32_t{kSectionBkg}) | kSectionMap);
    propertyWindowSections = initial;
}

}  // namespace
