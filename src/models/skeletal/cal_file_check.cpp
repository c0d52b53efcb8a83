/*
 * Walks the bytes of a skeleton, mesh, material or animation file from front to back and refuses
 * it at the first count, index or value that breaks a rule. CheckCalFile picks the walk for the
 * kind, and each walk pulls its fields through one FieldReader, which holds the position, the end
 * and a failure state that stays set. Counts are compared with the bytes left before anything is
 * allocated or looped over. The skeleton walk also gathers parents and child links, and tests them
 * once all bones are read, with ParentsReachRoots finding the loops.
 */
#include "models/skeletal/cal_file_check.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

std::string Describe(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Describe(const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 255 characters and still end in a NUL.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// Both limits are themselves accepted.
constexpr int32_t kEarliestVersion = 699;
constexpr int32_t kLatestVersion = 1100;

// Reads little-endian fields without passing the end; the first failure keeps its message.
class FieldReader {
public:
    FieldReader(const uint8_t* bytes, size_t size, std::string* error)
        : start_(bytes), at_(bytes), end_(bytes + size), error_(error) {}

    size_t Left() const { return static_cast<size_t>(end_ - at_); }
    size_t Offset() const { return static_cast<size_t>(at_ - start_); }
    bool Ok() const { return ok_; }

    // Returns false so that a caller can report and leave in one statement. Later failures do not
    // replace the first message, and a null error pointer just drops the text.
    bool Fail(const std::string& text) {
        if (ok_ && error_) *error_ = text;
        ok_ = false;
        return false;
    }

    bool Int(int32_t& value) {
        if (!Need(4)) return false;
        // Building the value byte by byte makes it independent of the machine's byte order and
        // alignment: BB 02 00 00 gives 187 + 2 * 256 = 699. The memcpy below keeps the bit
        // pattern, so FF FF FF FF reads as -1.
        uint32_t u = static_cast<uint32_t>(at_[0]) | static_cast<uint32_t>(at_[1]) << 8 |
                     static_cast<uint32_t>(at_[2]) << 16 | static_cast<uint32_t>(at_[3]) << 24;
        std::memcpy(&value, &u, 4);
        at_ += 4;
        return true;
    }
    bool Float(float& value) {
        int32_t bits = 0;
        if (!Int(bits)) return false;
        std::memcpy(&value, &bits, 4);
        return true;
    }
    bool Skip(size_t count) {
        if (!Need(count)) return false;
        at_ += count;
        return true;
    }
    // A count that the following records, each at least minBytes long, must fit into.
    bool Count(int32_t& count, size_t minBytes, const char* what) {
        // Taken before the read moves on, so that messages point at the count itself and not at
        // the byte after it.
        const size_t offset = Offset();
        if (!Int(count)) return false;
        if (count < 0) return Fail(Describe("%s count %d is negative (byte %zu)", what, count, offset));
        // The product is formed in 64 bits so that it cannot wrap. With 69-byte bones, a count of
        // 10 needs 690 bytes and is refused when 600 are left. Since minBytes is only a lower
        // bound, records of varying length still need their own checks while they are read.
        if (minBytes > 0 && static_cast<uint64_t>(count) * minBytes > Left()) {
            return Fail(
                Describe("%s count %d does not fit the %zu bytes left (byte %zu)", what, count, Left(), offset));
        }
        return true;
    }
    // The library's name: a length that counts a closing NUL, then the bytes.
    bool Name(const char* what) {
        const size_t offset = Offset();
        int32_t length = 0;
        if (!Int(length)) return false;
        // Even an empty name has length 1 for its NUL. Refusing 0 and negative lengths here also
        // keeps the index length - 1 below inside the buffer.
        if (length < 1 || static_cast<size_t>(length) > Left()) {
            return Fail(Describe("%s name length %d is out of range (byte %zu)", what, length, offset));
        }
        if (at_[length - 1] != 0) return Fail(Describe("%s name is not terminated (byte %zu)", what, offset));
        at_ += length;
        return true;
    }
    bool Header(const char magic[4]) {
        // The three-letter literals passed in end in a NUL, which is the fourth byte compared.
        // Asking for 8 bytes covers the version as well, so the result of the Int call below needs
        // no test.
        if (Left() < 8 || std::memcmp(at_, magic, 4) != 0) return Fail("not a file of this kind (wrong signature)");
        at_ += 4;
        int32_t version = 0;
        Int(version);
        if (version < kEarliestVersion || version > kLatestVersion) {
            return Fail(Describe("file version %d is not %d to %d", version, kEarliestVersion, kLatestVersion));
        }
        return true;
    }

private:
    // After one failure every later read fails too and the position stays put. The walks can
    // therefore leave some results untested and ask Ok() at the end.
    bool Need(size_t count) {
        if (!ok_) return false;
        if (count > Left())
            return Fail(
                Describe("the file ends early (byte %zu of %zu)", Offset(), static_cast<size_t>(end_ - start_)));
        return true;
    }

    const uint8_t* start_;
    const uint8_t* at_;
    const uint8_t* end_;
    std::string* error_;
    bool ok_ = true;
};

// Name, translation, rotation, bind translation, bind rotation, parent, child count.
constexpr size_t kMinBoneBytes = 4 + 1 + 14 * 4 + 4 + 4;

bool CheckSkeleton(FieldReader& in) {
    if (!in.Header("CSF")) return false;
    int32_t boneCount = 0;
    if (!in.Count(boneCount, kMinBoneBytes, "bone")) return false;
    if (boneCount == 0) return in.Fail("the skeleton has no bones");
    // The count has already been held against the file size at 69 bytes a bone, so a short file
    // cannot cause a huge allocation here.
    std::vector<int32_t> parents(static_cast<size_t>(boneCount));
    // Links are kept for later because a child may come after its parent in the file, when its own
    // parent field has not been read yet.
    std::vector<std::pair<int32_t, int32_t>> links;  // (bone, child)
    for (int32_t bone = 0; bone < boneCount; ++bone) {
        if (!in.Name("bone") || !in.Skip(14 * 4)) return false;
        int32_t parent = 0, childCount = 0;
        if (!in.Int(parent)) return false;
        if (parent < -1 || parent >= boneCount)
            return in.Fail(Describe("bone %d names parent %d of %d bones", bone, parent, boneCount));
        parents[static_cast<size_t>(bone)] = parent;
        if (!in.Count(childCount, 4, "child")) return false;
        for (int32_t i = 0; i < childCount; ++i) {
            int32_t child = 0;
            // Count has shown that 4 bytes per child are there, so this read cannot fail.
            in.Int(child);
            if (child < 0 || child >= boneCount)
                return in.Fail(Describe("bone %d names child %d of %d bones", bone, child, boneCount));
            links.emplace_back(bone, child);
        }
    }
    int32_t looped = 0;
    if (!ParentsReachRoots(parents, &looped)) return in.Fail(Describe("bone %d is its own ancestor", looped));
    // The library walks the tree from the roots through the child lists: a child whose parent is
    // another bone would be reached twice.
    for (const auto& [bone, child] : links) {
        // For example, bone 0 lists child 2 while bone 2 gives 1 as its parent: the file is
        // refused. Both indices were range-checked when the link was stored.
        if (parents[static_cast<size_t>(child)] != bone) {
            return in.Fail(Describe("bone %d names child %d, whose parent is %d", bone, child,
                                    parents[static_cast<size_t>(child)]));
        }
    }
    return true;
}

bool CheckMesh(FieldReader& in) {
    if (!in.Header("CMF")) return false;
    int32_t submeshCount = 0;
    if (!in.Count(submeshCount, 6 * 4, "submesh")) return false;
    for (int32_t submesh = 0; submesh < submeshCount; ++submesh) {
        int32_t materialThread = 0, vertexCount = 0, faceCount = 0, lodCount = 0, springCount = 0, setCount = 0;
        // Read only to step over it; no rule is applied to the value.
        if (!in.Int(materialThread)) return false;
        const size_t countsAt = in.Offset();
        if (!in.Int(vertexCount) || !in.Int(faceCount) || !in.Int(lodCount) || !in.Int(springCount) ||
            !in.Int(setCount)) {
            return false;
        }
        // Must come before the size sum below, where a negative count cast to unsigned would turn
        // into a huge number.
        if (vertexCount < 0 || faceCount < 0 || springCount < 0) {
            return in.Fail(Describe("submesh %d has a negative count (byte %zu)", submesh, countsAt));
        }
        if (setCount < 0 || setCount > kMaxTextureCoordinateSets) {
            return in.Fail(Describe("submesh %d has %d texture coordinate sets (at most %d)", submesh, setCount,
                                    kMaxTextureCoordinateSets));
        }
        // Position, normal, collapse id, collapse count, coordinates, influence count, spring weight.
        const size_t vertexBytes = 6 * 4 + 2 * 4 + static_cast<size_t>(setCount) * 8 + 4 + (springCount > 0 ? 4 : 0);
        // A lower bound, since influences are not included. 100 vertices of 44 bytes and 10 faces
        // need 4400 + 120 = 4520 bytes. It turns away absurd counts before the loops start, while
        // the reads inside the loops still guard the end.
        const uint64_t needed = static_cast<uint64_t>(vertexCount) * vertexBytes +
                                static_cast<uint64_t>(springCount) * 16 + static_cast<uint64_t>(faceCount) * 12;
        if (needed > in.Left()) {
            return in.Fail(Describe("submesh %d needs more bytes than the file has (byte %zu)", submesh, countsAt));
        }
        for (int32_t vertex = 0; vertex < vertexCount; ++vertex) {
            int32_t influenceCount = 0;
            if (!in.Skip(6 * 4 + 2 * 4 + static_cast<size_t>(setCount) * 8) ||
                !in.Count(influenceCount, 8, "influence"))
                return false;
            for (int32_t i = 0; i < influenceCount; ++i) {
                int32_t bone = 0;
                // Neither result is tested because Count has reserved 8 bytes for each influence.
                in.Int(bone);
                in.Skip(4);
                // Only the lower limit can be tested here, as a mesh file does not say how many
                // bones its skeleton has. CoreModelRecord::CheckBoneLinks tests the upper one.
                if (bone < 0) return in.Fail(Describe("vertex %d of submesh %d names bone %d", vertex, submesh, bone));
            }
            // Present only when the submesh has springs, the same condition as in vertexBytes; if
            // the two differed, every later field would be read from the wrong place.
            if (springCount > 0 && !in.Skip(4)) return false;
        }
        for (int32_t spring = 0; spring < springCount; ++spring) {
            int32_t a = 0, b = 0;
            if (!in.Int(a) || !in.Int(b) || !in.Skip(8)) return false;
            // With no vertices, any spring is refused, and so is any face below.
            if (a < 0 || a >= vertexCount || b < 0 || b >= vertexCount) {
                return in.Fail(Describe("spring %d of submesh %d names a vertex outside its %d vertices", spring,
                                        submesh, vertexCount));
            }
        }
        for (int32_t face = 0; face < faceCount; ++face) {
            for (int corner = 0; corner < 3; ++corner) {
                int32_t vertex = 0;
                if (!in.Int(vertex)) return false;
                if (vertex < 0 || vertex >= vertexCount) {
                    return in.Fail(
                        Describe("face %d of submesh %d names vertex %d of %d", face, submesh, vertex, vertexCount));
                }
            }
        }
    }
    return in.Ok();
}

bool CheckMaterial(FieldReader& in) {
    if (!in.Header("CRF")) return false;
    int32_t mapCount = 0;
    // Five bytes is the smallest map: a 4-byte name length and the NUL of an empty name. A
    // material without maps passes.
    if (!in.Skip(3 * 4 + 4) || !in.Count(mapCount, 5, "map")) return false;
    for (int32_t map = 0; map < mapCount; ++map) {
        if (!in.Name("map file")) return false;
    }
    return true;
}

bool CheckAnimation(FieldReader& in) {
    if (!in.Header("CAF")) return false;
    float duration = 0;
    if (!in.Float(duration)) return false;
    // The finite test is needed beside the comparison because NaN <= 0 is false and would slip
    // through.
    if (!std::isfinite(duration) || duration <= 0) return in.Fail("the animation's duration is not a positive number");
    int32_t trackCount = 0;
    // A track: bone, key frame count, at least one key frame (time, translation, rotation).
    constexpr size_t kKeyframeBytes = 8 * 4;
    // The smallest track takes 8 + 32 = 40 bytes, which already includes the one key frame that it
    // must have.
    if (!in.Count(trackCount, 8 + kKeyframeBytes, "track")) return false;
    if (trackCount == 0) return in.Fail("the animation has no tracks");
    for (int32_t track = 0; track < trackCount; ++track) {
        int32_t bone = 0, keyframeCount = 0;
        if (!in.Int(bone)) return false;
        if (bone < 0) return in.Fail(Describe("track %d names bone %d", track, bone));
        if (!in.Count(keyframeCount, kKeyframeBytes, "key frame")) return false;
        if (keyframeCount == 0) return in.Fail(Describe("track %d has no key frames", track));
        for (int32_t key = 0; key < keyframeCount; ++key) {
            float time = 0;
            // Count has made sure of 32 bytes per key frame: 4 for the time here and 28 skipped
            // below.
            in.Float(time);
            in.Skip(7 * 4);
            if (!std::isfinite(time)) return in.Fail(Describe("key frame %d of track %d has no time", key, track));
        }
    }
    return in.Ok();
}

}  // namespace

// Follows the parents upward from each bone until it meets a root or a bone seen before. No bone
// is marked twice, so the work grows linearly with the number of bones. For {1, 0} the walk marks
// bones 0 and 1, returns to 0 while it is still on the chain, and reports 0. An empty list passes,
// which is why callers refuse skeletons without bones themselves. On success *badBone is not
// written.
bool ParentsReachRoots(const std::vector<int32_t>& parents, int32_t* badBone) {
    // 0 not seen, 1 on the chain being walked, 2 known to reach a root.
    std::vector<uint8_t> state(parents.size(), 0);
    std::vector<int32_t> chain;
    for (size_t start = 0; start < parents.size(); ++start) {
        chain.clear();
        int32_t bone = static_cast<int32_t>(start);
        while (bone != -1 && state[static_cast<size_t>(bone)] == 0) {
            state[static_cast<size_t>(bone)] = 1;
            chain.push_back(bone);
            const int32_t parent = parents[static_cast<size_t>(bone)];
            // Tested before the parent becomes the next index into state.
            if (parent < -1 || parent >= static_cast<int32_t>(parents.size())) {
                *badBone = bone;
                return false;
            }
            bone = parent;
        }
        // Stopping at a bone in state 2 means that the chain has joined one already proved to
        // reach a root; state 1 means that it has met itself.
        if (bone != -1 && state[static_cast<size_t>(bone)] == 1) {
            *badBone = bone;
            return false;
        }
        // Without this step a later walk that joins this chain would find state 1 and report a
        // loop that does not exist.
        for (int32_t done : chain) state[static_cast<size_t>(done)] = 2;
    }
    return true;
}

const char* CalFileKindName(CalFileKind kind) {
    switch (kind) {
        case CalFileKind::Skeleton:
            return "skeleton";
        case CalFileKind::Mesh:
            return "mesh";
        case CalFileKind::Material:
            return "material";
        case CalFileKind::Animation:
            return "animation";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

bool CheckCalFile(CalFileKind kind, const uint8_t* bytes, size_t size, std::string* error) {
    // Null bytes count as an empty buffer, whatever size says, and then fail in Header as a wrong
    // signature.
    FieldReader in(bytes, bytes ? size : 0, error);
    switch (kind) {
        case CalFileKind::Skeleton:
            return CheckSkeleton(in);
        case CalFileKind::Mesh:
            return CheckMesh(in);
        case CalFileKind::Material:
            return CheckMaterial(in);
        case CalFileKind::Animation:
            return CheckAnimation(in);
    }
    return false;
}
