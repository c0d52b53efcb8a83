/*
 * Tells whether a path leads to the running program's own executable.
 */
#include "foundation/formats/file_version.h"

#include <sys/stat.h>

bool FileVersion::Load(const char* fileName) {
    Clear();
    if (!fileName) return false;
    struct stat self {}, file {};
    if (::stat("/proc/self/exe", &self) != 0 || ::stat(fileName, &file) != 0) return false;
    // Device and inode match even through links.
    valid = self.st_dev == file.st_dev && self.st_ino == file.st_ino;
    return valid;
}
