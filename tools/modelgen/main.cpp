// modelgen DATA_DIR: writes the demo content's models under DATA_DIR (see demo_models.h).

#include <cstdio>
#include <filesystem>
#include <string>

#include "demo_models.h"
#include "foundation/files/file_stream.h"

// Builds each model's bytes in memory before its write begins and stops at the first failed write;
// files written before that one stay in place.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: modelgen DATA_DIR\n");
        return 64;
    }
    for (const DemoModel& model : DemoModels()) {
        const std::filesystem::path path = std::filesystem::path(argv[1]) / model.path;
        std::error_code error;
        // The error_code form does not throw. The error is not read here; the loop goes by the
        // result of the write below.
        std::filesystem::create_directories(path.parent_path(), error);
        const std::string bytes = model.make();
        const bool written = ReplaceFile(path.string(), [&](Stream& stream) {
            stream.Write(bytes.data(), static_cast<int32_t>(bytes.size()));
            return stream.status == 0;
        });
        if (!written) {
            std::fprintf(stderr, "modelgen: cannot write %s\n", path.string().c_str());
            return 1;
        }
    }
    return 0;
}
