// datatool pak FOLDER ARCHIVE: every file under FOLDER into a zip archive the game mounts for that
// folder (data.pak for data/, data.p01 .. data.p09 as patches over it), members named by their path
// below FOLDER. Files go in name order, so the same folder gives the same archive. The archive is
// written beside its name and renamed over it at the end: a failed run leaves the old one whole.

#include <minizip/zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "datatool.h"

namespace {

namespace fs = std::filesystem;

int Pak(DatatoolContext& context) {
    if (context.args.size() != 2) {
        context.err << "usage: datatool pak FOLDER ARCHIVE\n";
        return kDatatoolUsageError;
    }
    const fs::path folder = context.args[0], archive = context.args[1];
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        context.err << "datatool pak: \"" << folder.string() << "\" is not a folder\n";
        return 1;
    }
    std::vector<fs::path> files;
    const fs::path archiveFull = fs::weakly_canonical(archive, error);
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        if (!it->is_regular_file(error)) continue;
        // An archive written into the folder it packs must not pack itself.
        if (fs::weakly_canonical(it->path(), error) == archiveFull) continue;
        files.push_back(it->path());
    }
    if (error) {
        context.err << "datatool pak: cannot read \"" << folder.string() << "\": " << error.message() << "\n";
        return 1;
    }
    std::sort(files.begin(), files.end());

    const std::string temporary = archive.string() + ".tmp";
    zipFile zip = zipOpen64(temporary.c_str(), APPEND_STATUS_CREATE);
    if (!zip) {
        context.err << "datatool pak: cannot write \"" << temporary << "\"\n";
        return 1;
    }
    bool ok = true;
    for (const fs::path& file : files) {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            context.err << "datatool pak: cannot read \"" << file.string() << "\"\n";
            ok = false;
            break;
        }
        const std::string member = file.lexically_relative(folder).generic_string();
        zip_fileinfo info{};
        ok = zipOpenNewFileInZip64(zip, member.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                   Z_DEFAULT_COMPRESSION, bytes.size() >= 0xFFFFFFFFu) == ZIP_OK &&
             zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())) == ZIP_OK &&
             zipCloseFileInZip(zip) == ZIP_OK;
        if (!ok) {
            context.err << "datatool pak: cannot add \"" << file.string() << "\" to \"" << temporary << "\"\n";
            break;
        }
    }
    ok = zipClose(zip, nullptr) == ZIP_OK && ok;
    if (ok) fs::rename(temporary, archive, error);
    if (!ok || error) {
        if (ok) context.err << "datatool pak: cannot write \"" << archive.string() << "\": " << error.message() << "\n";
        fs::remove(temporary, error);
        return 1;
    }
    context.out << files.size() << " files from \"" << folder.string() << "\" in \"" << archive.string() << "\"\n";
    return 0;
}

}  // namespace

DATATOOL_COMMAND("pak", "FOLDER ARCHIVE", Pak);
