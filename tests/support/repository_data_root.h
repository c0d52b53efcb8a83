#pragma once
// The repository's own data folder (the demo content the build makes) as the data root while the
// object lives; the root before it comes back afterwards.

#include <filesystem>
#include <string>

#include "platform/path_resolver.h"

class RepositoryDataRoot {
public:
    RepositoryDataRoot() : previous_(DataRoot()) {
        SetDataRoot(std::filesystem::path(VELTOR_TEST_DATA_DIR).parent_path().parent_path().string());
        ClearPathCache();
    }
    ~RepositoryDataRoot() {
        SetDataRoot(previous_);
        ClearPathCache();
    }
    RepositoryDataRoot(const RepositoryDataRoot&) = delete;
    RepositoryDataRoot& operator=(const RepositoryDataRoot&) = delete;

private:
    std::string previous_;
};
