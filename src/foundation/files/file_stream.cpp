#include "foundation/files/file_stream.h"

#include <cstdio>
#include <filesystem>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>
#include <string>

#include "foundation/files/file_set.h"
#include "foundation/logging/debug_log.h"
#include "platform/path_resolver.h"

namespace {

// Whole-count pread/pwrite that retry on interruption and partial transfers; return the bytes done.
int64_t ReadAt(int fd, void* buffer, int64_t count, int64_t offset) {
    int64_t done = 0;
    while (done < count) {
        ssize_t n = pread(fd, static_cast<char*>(buffer) + done, count - done, offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

int64_t WriteAt(int fd, const void* buffer, int64_t count, int64_t offset) {
    int64_t done = 0;
    while (done < count) {
        ssize_t n = pwrite(fd, static_cast<const char*>(buffer) + done, count - done, offset + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += n;
    }
    return done;
}

}  // namespace

int OpenRegularFile(const std::string& hostPath, int flags, int64_t* size) {
    auto refuse = [&] {
        debugLog->Printf("\"%s\" is not a regular file; it is not opened\n", hostPath.c_str());
        errno = EINVAL;
        return -1;
    };
    // Non-blocking, so that a FIFO or a device cannot stop the program in open itself.
    int fd;
    do {
        fd = ::open(hostPath.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        // A FIFO without a reader refuses a non-blocking writer; it is still no regular file.
        struct stat info;
        if (errno == ENXIO && ::stat(hostPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) return refuse();
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return refuse();
    }
    // O_NONBLOCK stays: it has no effect on a regular file, and taking it back would cost two more
    // system calls at every open.
    if (size) *size = info.st_size;
    return fd;
}

FileStream::~FileStream() {
    FileStream::Close();
}

int FileStream::Open(const char* path, int modeChar) {
    Close();
    std::string hostPath;
    if (!path || !SpelledPath(path, hostPath)) return SetError(kCannotOpen, path);

    int flags = 0;
    int openedMode = 'w';
    if (modeChar == 'C' || modeChar == 'c') {
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
    } else if (modeChar == 'W' || modeChar == 'w') {
        flags |= O_WRONLY;
    } else {
        flags |= O_RDONLY;
        openedMode = 'r';
    }
    // The path as spelled is tried first: most are spelled as on disk, and then the open itself is
    // the look-up. Only when nothing is there, or a file is to be created, is each component matched
    // without regard to case.
    int64_t end = 0;
    int fd = -1;
    if (!(flags & O_CREAT)) {
        fd = OpenRegularFile(hostPath, flags, &end);
        if (fd < 0 && errno != ENOENT && errno != ENOTDIR) return SetError(kCannotOpen, path);
    }
    if (fd < 0) {
        std::string resolved;
        ResolvePath(path, resolved);
        // Spelled the same, it is the path that was just found missing.
        if (resolved != hostPath || (flags & O_CREAT)) fd = OpenRegularFile(resolved, flags, &end);
        if (fd < 0) return SetError(kCannotOpen, path);
    }

    // Only files whose size fits the 32-bit positions.
    if (end < 0 || end > INT32_MAX) {
        ::close(fd);
        return SetError(kCannotOpen, path);
    }

    handle = fd;
    mode = openedMode;
    size = static_cast<int32_t>(end);
    position = 0;
    cacheStart = 0;
    cacheCount = 0;
    if (!cache) cache.reset(new (std::nothrow) uint8_t[kCacheSize]);
    status = kUsable;
    return 0;
}

void FileStream::OpenMemory(const void* block, int32_t blockSize) {
    Close();
    if (!block || blockSize < 0) return;
    memoryBlock = static_cast<const uint8_t*>(block);
    size = blockSize;
    position = 0;
    mode = 'r';
    status = kUsable;
}

void FileStream::Close() {
    if (status == kClosed) return;
    Flush();
    if (handle >= 0) ::close(handle);
    handle = -1;
    memoryBlock = nullptr;
    cacheStart = cacheCount = position = size = mode = 0;
    status = kClosed;
}

void FileStream::Read(void* buffer, int32_t count) {
    if (count < 0) {
        if (status == kUsable) SetError(kReadError);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (status != kUsable) {
        std::memset(out, 0, count);
        return;
    }
    if (mode == 'w' || position < 0 || position > size || int64_t{position} + count > size) {
        SetError(kReadError);
        std::memset(out, 0, count);
        return;
    }
    if (count == 0) return;

    if (memoryBlock) {
        std::memcpy(out, memoryBlock + position, count);
        position += count;
        return;
    }

    int32_t want = count;
    if (cache) {
        if (position >= cacheStart && position < cacheStart + cacheCount) {
            int32_t n = std::min(want, cacheStart + cacheCount - position);
            std::memcpy(out, cache.get() + (position - cacheStart), n);
            position += n;
            out += n;
            want -= n;
            if (want == 0) return;
        }
        if (want < kCacheSize) {
            int32_t fill = std::min(kCacheSize, size - position);
            int64_t got = ReadAt(handle, cache.get(), fill, position);
            cacheStart = position;
            cacheCount = static_cast<int32_t>(got);
            int32_t n = std::min<int32_t>(want, cacheCount);
            std::memcpy(out, cache.get(), n);
            position += n;
            if (n < want) {
                SetError(kReadError);
                std::memset(out + n, 0, want - n);
            }
            return;
        }
    }
    int64_t got = ReadAt(handle, out, want, position);
    position += static_cast<int32_t>(got);
    if (got < want) {
        SetError(kReadError);
        std::memset(out + got, 0, want - got);
    }
}

bool FileStream::WritePending() {
    if (cacheCount > 0 && WriteAt(handle, cache.get(), cacheCount, cacheStart) != cacheCount) {
        SetError(kWriteError);
        return false;
    }
    return true;
}

void FileStream::Write(const void* buffer, int32_t count) {
    if (status != kUsable) return;
    if (mode == 'r' || position < 0 || position > size || count < 0 || int64_t{position} + count > INT32_MAX) {
        SetError(kWriteError);
        return;
    }
    if (count == 0 || handle < 0) return;

    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    int32_t left = count;
    if (cache) {
        if (cacheCount > 0) {
            if (cacheCount < kCacheSize && position == cacheStart + cacheCount) {
                int32_t n = std::min(left, kCacheSize - cacheCount);
                std::memcpy(cache.get() + cacheCount, in, n);
                cacheCount += n;
                in += n;
                left -= n;
                position += n;
                size = std::max(size, position);
                if (left == 0) return;
            }
            if (!WritePending()) return;
            cacheCount = 0;
        }
        if (left < kCacheSize) {
            std::memcpy(cache.get(), in, left);
            cacheStart = position;
            cacheCount = left;
            position += left;
            size = std::max(size, position);
            return;
        }
    }
    if (WriteAt(handle, in, left, position) != left) {
        SetError(kWriteError);
        return;
    }
    position += left;
    size = std::max(size, position);
}

void FileStream::Flush() {
    if (status != kUsable || !cache || handle < 0) return;
    if (mode == 'w') WritePending();
    cacheStart = position;
    cacheCount = 0;
}

void FileStream::Seek(int32_t newPosition) {
    position = newPosition;
}

int32_t FileStream::Tell() {
    return position;
}

int32_t FileStream::Size() {
    return size;
}

namespace {

// Whether hostPath may be replaced: false, with the reason logged and in errno, when something other
// than a regular file, a symbolic link or nothing is there. mode receives the permissions of a
// regular file there.
bool Replaceable(const std::string& hostPath, mode_t& mode) {
    struct stat info;
    if (::lstat(hostPath.c_str(), &info) != 0) return errno == ENOENT;
    if (S_ISREG(info.st_mode)) {
        mode = info.st_mode & 07777;
        return true;
    }
    if (S_ISLNK(info.st_mode)) {
        // Written through, a link planted in a data folder would replace any file it names.
        debugLog->Printf("\"%s\" is a symbolic link: the link itself is replaced, not the file it names\n",
                         hostPath.c_str());
        return true;
    }
    debugLog->Printf("\"%s\" is not a regular file; it is not replaced\n", hostPath.c_str());
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return false;
}

// ReplaceFile's steps; with replace false, the target must be new (WriteNewFile).
bool WriteThroughTemporary(const std::string& hostPath, const std::function<bool(Stream&)>& write, bool replace) {
    // A new file gets the permissions a plain create would give; a replaced one keeps its own.
    static const mode_t mask = [] {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }();
    mode_t mode = 0666 & ~mask;
    if (hostPath.empty()) return false;
    if (!replace) {
        struct stat info;
        if (::lstat(hostPath.c_str(), &info) == 0) {
            errno = EEXIST;
            return false;
        }
        if (errno != ENOENT) return false;
    } else if (!Replaceable(hostPath, mode)) {
        return false;
    }
    // mkstemp makes a new file of our own: never an existing file or a link planted beside the target.
    // Absolute, so the stream takes it as a host path rather than a game path under the data root.
    std::error_code error;
    std::string temporary = TemporaryFileTemplate(std::filesystem::absolute(hostPath, error).string());
    if (error) {
        errno = error.value();
        return false;
    }
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) return false;
    ::fchmod(descriptor, mode);  // mkstemp made it private
    ::close(descriptor);
    // The reason of the first step that fails, handed to the caller in errno.
    int failure = 0;
    {
        FileStream stream;
        errno = 0;
        if (stream.Open(temporary.c_str(), 'w') != 0) {
            failure = errno ? errno : EIO;
        } else {
            errno = 0;
            const bool written = write(stream);
            stream.Flush();
            if (stream.status != Stream::kUsable || !written)
                failure = errno ? errno : EIO;
            else if (::fsync(stream.handle) != 0)
                failure = errno;
            stream.Close();
        }
    }
    if (failure == 0) {
        // Within a set of files replaced as one, the set renames it with the others.
        FileSet* const set = replace ? FileSet::Current() : nullptr;
        if (set) {
            set->AddReplacement(temporary, hostPath);
            return true;
        }
        // rename replaces the name itself: a link there is replaced, never followed.
        if (replace ? std::rename(temporary.c_str(), hostPath.c_str()) != 0
                    : !RenameWithoutReplacing(temporary, hostPath))
            failure = errno;
    }
    if (failure != 0) {
        std::remove(temporary.c_str());
        errno = failure;
        return false;
    }
    SyncFolderOf(hostPath);
    return true;
}

}  // namespace

bool ReplaceFile(const std::string& hostPath, const std::function<bool(Stream&)>& write) {
    return WriteThroughTemporary(hostPath, write, true);
}

bool WriteNewFile(const std::string& hostPath, const std::function<bool(Stream&)>& write) {
    return WriteThroughTemporary(hostPath, write, false);
}
