#include "foundation/file_version.h"

#include <gtest/gtest.h>

TEST(FileVersion, OwnFileHasTheProgramVersionOthersNone) {
    FileVersion own("/proc/self/exe");
    EXPECT_EQ(own.Major(), 1);
    EXPECT_EQ(own.Minor(), 4);
    EXPECT_EQ(own.Build(), 0);
    EXPECT_EQ(own.Revision(), 0);

    FileVersion other("/bin/sh");
    EXPECT_EQ(other.Major() + other.Minor() + other.Build() + other.Revision(), 0);
    FileVersion missing("/no/such/file");
    EXPECT_EQ(missing.Major(), 0);
}
