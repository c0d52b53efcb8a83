/*
 * Turns the bytes of a box file into BoundingBox values for one of two uses. ReadBoxFile loads the
 * whole file through a PakStream and passes the buffer to ParseBoxBytes, which settles how many
 * boxes to read, proves that they fit and only then decodes them. Both empty the output vector
 * first, so a missing or damaged file never leaves boxes from an earlier call.
 */
#include "models/skeletal/box_file.h"

#include <cstring>

#include "foundation/logging/debug_log.h"
#include "foundation/files/file_names.h"
#include "foundation/images/image_stream_util.h"
#include "foundation/files/pak_stream.h"

namespace {

constexpr size_t kHeaderBytes = 8;
constexpr size_t kBoxBytes = 24;

float GetF32(const uint8_t* p) {
    // GetU32 yields the raw bits; memcpy moves them into the float unchanged, where a cast would
    // convert the number instead.
    const uint32_t bits = GetU32(p);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

BoundingBox GetBox(const uint8_t* p) {
    BoundingBox box;
    box.min = {GetF32(p), GetF32(p + 4), GetF32(p + 8)};
    box.max = {GetF32(p + 12), GetF32(p + 16), GetF32(p + 20)};
    return box;
}

}  // namespace

BoxFileResult ParseBoxBytes(std::span<const uint8_t> bytes, BoxFileUse use, std::vector<BoundingBox>* boxes,
                            std::string* reason) {
    boxes->clear();
    if (bytes.size() < kHeaderBytes) {
        *reason = "the file ends inside its 8-byte header";
        return BoxFileResult::Damaged;
    }
    const int32_t count = GetI32(bytes.data());
    // Whole boxes only: a 60-byte file has (60 - 8) / 24 = 2, and the 4 bytes left over are
    // ignored. Comparing box counts instead of byte totals also keeps a huge count from
    // overflowing a multiplication.
    const size_t room = (bytes.size() - kHeaderBytes) / kBoxBytes;
    size_t wanted = 1;
    if (use == BoxFileUse::AnimationFrames) {
        if (count < 0) {
            *reason = "the box count is " + std::to_string(count);
            return BoxFileResult::Damaged;
        }
        wanted = static_cast<size_t>(count);
    }
    if (wanted > room) {
        *reason = "it holds " + std::to_string(room) + " boxes; " + std::to_string(wanted) + " are read";
        return BoxFileResult::Damaged;
    }
    boxes->reserve(wanted);
    for (size_t i = 0; i < wanted; ++i) boxes->push_back(GetBox(bytes.data() + kHeaderBytes + i * kBoxBytes));
    return BoxFileResult::Read;
}

BoxFileResult ReadBoxFile(const std::string& path, BoxFileUse use, std::vector<BoundingBox>* boxes) {
    boxes->clear();
    PakStream stream;
    if (stream.Open(path.c_str(), 'r') != 0) return BoxFileResult::Missing;
    // A negative size becomes an empty buffer, which the parser then reports as ending inside the
    // header.
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int32_t>(stream.Size(), 0)));
    if (!bytes.empty()) stream.Read(bytes.data(), static_cast<int32_t>(bytes.size()));
    // This reason stands only when the stream reports an error, because the parser is then not
    // called.
    std::string reason = "it cannot be read";
    BoxFileResult result = BoxFileResult::Damaged;
    if (stream.status == 0) result = ParseBoxBytes(bytes, use, boxes, &reason);
    if (result == BoxFileResult::Damaged) debugLog->Printf("%s: %s\n", path.c_str(), reason.c_str());
    return result;
}

std::string BoxFilePath(const std::string& path) {
    std::string box = path;
    return SetExtension(box, "box");
}
