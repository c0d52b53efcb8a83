/*
 * Compares the four numbers FileVersion reads from the running program's own executable with the
 * build's constants; a system shell gives a sum of 0 and a missing file major 0.
 */
#include "foundation/formats/file_version.h"

#include <gtest/gtest.h>

TEST(FileVersion, OwnFileHasTheProgramVersionOthersNone) {
    // The version the build compiles in from the project() line.
    FileVersion own("/proc/self/exe");
    EXPECT_EQ(own.Major(), VELTOR_VERSION_MAJOR);
    EXPECT_EQ(own.Minor(), VELTOR_VERSION_MINOR);
    EXPECT_EQ(own.Build(), VELTOR_VERSION_BUILD);
    EXPECT_EQ(own.Revision(), VELTOR_VERSION_REVISION);

    FileVersion other("/bin/sh");
    EXPECT_EQ(other.Major() + other.Minor() + other.Build() + other.Revision(), 0);
    FileVersion missing("/no/such/file");
    EXPECT_EQ(missing.Major(), 0);
}
