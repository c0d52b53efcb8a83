/*
 * Moves a navigation map between memory and a flat binary file. Reading parses the bytes into
 * index-based records and checks them; only an accepted result is applied, which turns the indices
 * into pointers between triangles, quads, cells and level objects. Writing turns those pointers
 * back into indices. Parser and writer each spell out the layout, so a field moved in one must
 * move in the other. The level objects have to be registered before reading, or their carrier
 * records find no owner.
 */
#include "level/nav_file.h"

#include <cstring>
#include <memory>

#include "foundation/containers/binary_search.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/file_stream.h"
#include "level/level_object_manager.h"
#include "level/navigation_map.h"
#include "models/objects/level_object.h"
#include "platform/path_resolver.h"
#include "world/location/location.h"

namespace {

// Sequential little-endian reads with the bytes left always known.
class ByteReader {
public:
    ByteReader(const uint8_t* bytes, size_t size) : at_(bytes), left_(size) {}

    size_t Left() const { return left_; }
    // True when count records of size bytes each are left.
    bool Has(int64_t count, size_t size) const {
        // Dividing the bytes left avoids the overflow that count times size could give. With 35
        // bytes left, 3 records of 12 are refused, as 35 / 12 is 2.
        return count >= 0 && static_cast<uint64_t>(count) <= left_ / (size ? size : 1);
    }
    template <typename T>
    T Get() {
        // Copied because values that follow one-byte fields may be unaligned. Nothing is checked
        // here: the caller must first make sure with Has or Left that the bytes are there.
        T value{};
        std::memcpy(&value, at_, sizeof(T));
        at_ += sizeof(T);
        left_ -= sizeof(T);
        return value;
    }

private:
    const uint8_t* at_;
    size_t left_;
};

// The count at the reader, refused when its records of `size` bytes would not fit.
bool ReadCount(ByteReader& in, size_t size, int32_t& count, const char* what, std::string& error) {
    if (!in.Has(1, 4)) {
        error = std::string("the file ends before the ") + what + " count";
        return false;
    }
    count = in.Get<int32_t>();
    // Negative counts fail here too, so an accepted count can size an array without asking for
    // more records than the file could hold.
    if (!in.Has(count, size)) {
        error = std::string("the ") + what + " count " + std::to_string(count) + " does not fit the file";
        return false;
    }
    return true;
}

template <typename T>
void Put(Stream& out, T value) {
    out.Write(&value, sizeof(T));
}

}  // namespace

bool ParseNavigationFile(const uint8_t* bytes, size_t size, int32_t cellCount, NavFileData& out, std::string& error) {
    // After a failure the records read so far stay in out, and the caller must not use them.
    out = NavFileData{};
    ByteReader in(bytes, size);
    if (!in.Has(1, 4)) {
        error = "the file ends before the walkable triangle count";
        return false;
    }
    out.walkableCount = in.Get<int32_t>();
    int32_t n = 0, v = 0, e = 0;
    if (!ReadCount(in, 12, n, "triangle", error)) return false;
    if (out.walkableCount < 0 || out.walkableCount > n) {
        error = "the walkable triangle count " + std::to_string(out.walkableCount) + " exceeds the triangles";
        return false;
    }
    out.triangles.resize(static_cast<size_t>(n));
    for (NavFileTriangle& t : out.triangles)
        for (int32_t& corner : t.corners) corner = in.Get<int32_t>();
    if (!ReadCount(in, 12, v, "vertex", error)) return false;
    out.vertices.resize(static_cast<size_t>(v));
    for (Vec3& p : out.vertices) {
        p.x = in.Get<float>();
        p.y = in.Get<float>();
        p.z = in.Get<float>();
    }
    // Corners precede the vertices in the file, so their range can be checked only once v is
    // known. Apply relies on this check.
    for (size_t i = 0; i < out.triangles.size(); ++i)
        for (int32_t corner : out.triangles[i].corners)
            if (corner < 0 || corner >= v) {
                error = "triangle " + std::to_string(i) + " names vertex " + std::to_string(corner) + " of " +
                        std::to_string(v);
                return false;
            }
    if (!ReadCount(in, 2, e, "index pair", error)) return false;
    out.indexPairs.resize(static_cast<size_t>(e));
    for (int16_t& index : out.indexPairs) index = in.Get<int16_t>();
    // Edges (24 bytes) and the four attributes (13 bytes) of every triangle.
    if (!in.Has(n, 24 + 13)) {
        error = "the file ends inside the triangle links and attributes";
        return false;
    }
    // The size check above covers every read down to the blocked bytes: 10 triangles need 10 x 37
    // = 370 bytes.
    for (NavFileTriangle& t : out.triangles)
        for (int edge = 0; edge < 3; ++edge) {
            t.edgeCosts[edge] = in.Get<float>();
            const int32_t neighbour = in.Get<int32_t>();
            // An index outside the triangles becomes -1, no neighbour, instead of failing the file
            // as a bad corner does.
            t.neighbours[edge] = neighbour >= 0 && neighbour < n ? neighbour : -1;
        }
    // Each attribute is stored as a run over all triangles, so these loops cannot be merged into
    // one.
    for (NavFileTriangle& t : out.triangles) t.groundType = in.Get<int32_t>();
    for (NavFileTriangle& t : out.triangles) t.exclusionFlags = in.Get<int32_t>();
    for (NavFileTriangle& t : out.triangles) t.passageFlags = in.Get<int32_t>();
    for (NavFileTriangle& t : out.triangles) t.blocked = in.Get<uint8_t>();

    out.cells.resize(cellCount > 0 ? static_cast<size_t>(cellCount) : 0u);
    // A file that ends exactly between two cells is accepted, and the cells after that stay empty.
    for (size_t c = 0; c < out.cells.size() && in.Left() > 0; ++c) {
        const uint8_t count = in.Get<uint8_t>();
        if (!in.Has(count, 10)) {
            error = "the file ends inside the quads of cell " + std::to_string(c);
            return false;
        }
        out.cells[c].resize(count);
        for (NavFileQuad& quad : out.cells[c]) {
            quad.triangleA = in.Get<int32_t>();
            quad.triangleB = in.Get<int32_t>();
            quad.lowX = in.Get<uint8_t>();
            quad.lowZ = in.Get<uint8_t>();
            if (quad.triangleA < 0 || quad.triangleA >= n || quad.triangleB < 0 || quad.triangleB >= n) {
                error = "a quad of cell " + std::to_string(c) + " names triangles " + std::to_string(quad.triangleA) +
                        " and " + std::to_string(quad.triangleB) + " of " + std::to_string(n);
                return false;
            }
        }
    }
    // Four bytes or fewer leave no room for a record after the count, so the carriers stay empty.
    if (in.Left() > 4) {
        int32_t records = 0;
        if (!ReadCount(in, 8, records, "carrier record", error)) return false;
        out.carriers.resize(static_cast<size_t>(records));
        for (NavFileCarrier& record : out.carriers) {
            // The count check allowed 8 bytes a record, but the id lists of earlier records use up
            // more. With 20 bytes after the count two records pass, yet a first one with 3 ids
            // takes 8 + 12 and leaves nothing for the second.
            if (!in.Has(1, 8)) {
                error = "the file ends inside the carrier records";
                return false;
            }
            record.objectId = in.Get<int32_t>();
            int32_t k = 0;
            if (!ReadCount(in, 4, k, "carried quad", error)) return false;
            record.packedIds.resize(static_cast<size_t>(k));
            for (int32_t& id : record.packedIds) id = in.Get<int32_t>();
        }
    }
    return true;
}

bool LoadNavigationFile(const char* fileName, int32_t cellCount, NavFileData& out, std::string& error, bool* opened) {
    // Lets the caller tell a file that cannot be opened from one that is broken: once this is
    // true, a false return means a read or format error.
    if (opened) *opened = false;
    FileStream file;
    if (!fileName || file.Open(fileName, 'r') != 0) {
        error = "cannot be opened";
        return false;
    }
    if (opened) *opened = true;
    const int32_t size = file.Size();
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? static_cast<size_t>(size) : 1u]);
    if (size > 0) file.Read(bytes.get(), size);
    if (file.status != Stream::kUsable) {
        error = "cannot be read";
        return false;
    }
    file.Close();
    return ParseNavigationFile(bytes.get(), static_cast<size_t>(size > 0 ? size : 0), cellCount, out, error);
}

bool NavigationMap::Write(const char* fileName) {
    const char* name = fileName ? fileName : "";
    // Checked before any output, because a cell's quad count is stored in one byte: 256 would be
    // written as 0 and all that follows would be read out of place.
    for (NavCell* cell : cells)
        if (cell && cell->quads.count > 255) {
            debugLog->Printf("\"%s\": navigation cell (%d, %d) holds %d quads, more than the file can count; not written\n",
                             name, cell->cellX, cell->cellZ, cell->quads.count);
            return false;
        }
    std::string host;
    if (!fileName || !ResolvePath(fileName, host)) {
        debugLog->Printf("\"%s\": not a path the navigation map can be written to\n", name);
        return false;
    }
    const bool written = ReplaceFile(host, [&](Stream& out) {
        const int32_t n = area.triangles.count;
        Put<int32_t>(out, area.walkableCount);
        Put<int32_t>(out, n);
        for (const AreaTriangle& t : area.triangles)
            for (int32_t corner : t.corners) Put<int32_t>(out, corner);
        Put<int32_t>(out, area.vertices.count);
        for (const Vec3& p : area.vertices) {
            Put<float>(out, p.x);
            Put<float>(out, p.y);
            Put<float>(out, p.z);
        }
        Put<int32_t>(out, area.indexPairs.count);
        for (int16_t index : area.indexPairs) Put<int16_t>(out, index);
        for (const AreaTriangle& t : area.triangles)
            for (int edge = 0; edge < 3; ++edge) {
                Put<float>(out, t.edgeCosts[edge]);
                // The distance from the first element is the index, as neighbours point into this
                // same array: a link to the eighth triangle is written as 7.
                Put<int32_t>(out, t.neighbours[edge] ? static_cast<int32_t>(t.neighbours[edge] - area.triangles.data) : -1);
            }
        for (const AreaTriangle& t : area.triangles) Put<int32_t>(out, t.groundType);
        for (const AreaTriangle& t : area.triangles) Put<int32_t>(out, t.exclusionFlags);
        for (const AreaTriangle& t : area.triangles) Put<int32_t>(out, t.passageFlags);
        for (const AreaTriangle& t : area.triangles) Put<uint8_t>(out, t.blocked);
        for (NavCell* cell : cells) {
            // Cells carry no number in the file, so an absent one still writes a count of 0 to
            // keep the later ones in place.
            const int32_t count = cell ? cell->quads.count : 0;
            Put<uint8_t>(out, static_cast<uint8_t>(count));
            for (int32_t i = 0; i < count; ++i) {
                const NavQuad* quad = cell->quads[i];
                Put<int32_t>(out, quad->triangleA);
                Put<int32_t>(out, quad->triangleB);
                // The place within the neighbouring cell is enough, since Apply derives the cell
                // itself from the grid. The highX and highZ links are not stored; they are the
                // same links seen from the other side.
                const int lowX = quad->lowX ? quad->lowX->IndexInCell() : -1;
                const int lowZ = quad->lowZ ? quad->lowZ->IndexInCell() : -1;
                Put<uint8_t>(out, lowX < 0 ? kNoNeighbour : static_cast<uint8_t>(lowX));
                Put<uint8_t>(out, lowZ < 0 ? kNoNeighbour : static_cast<uint8_t>(lowZ));
            }
        }
        // Counts just the carriers that the loop below writes. Both must skip the same empty ones,
        // or the count would not match the records.
        int32_t records = 0;
        for (const CarrierRecord* record : carriers) records += record->quads.count > 0 ? 1 : 0;
        Put<int32_t>(out, records);
        for (const CarrierRecord* record : carriers) {
            if (record->quads.count == 0) continue;
            Put<int32_t>(out, record->objectId);
            Put<int32_t>(out, record->quads.count);
            for (int32_t i = record->quads.count - 1; i >= 0; --i) Put<int32_t>(out, record->quads[i]->PackedId());
        }
        // Put returns nothing, so a failed write is noticed only through the stream's status.
        return out.status == Stream::kUsable;
    });
    if (!written) debugLog->Printf("\"%s\": the navigation map could not be written\n", name);
    return written;
}

bool NavigationMap::Read(const char* fileName) {
    NavFileData data;
    std::string error;
    bool opened = false;
    // The file does not state its grid size, so this map's cell count decides how many quad lists
    // are read before the carriers.
    if (!LoadNavigationFile(fileName, cellsX * cellsZ, data, error, &opened)) {
        // Without a file the present network stays and nothing is logged, whereas a file that
        // opens but is refused leaves the network cleared.
        if (!opened) return false;
        debugLog->Printf("\"%s\": navigation file refused: %s\n", fileName, error.c_str());
        ClearNetwork();
        root.UpdateBounds();
        return false;
    }
    Apply(data);
    return true;
}

void NavigationMap::Apply(const NavFileData& data) {
    // Expects data that ParseNavigationFile accepted: corners and quad triangles are used as
    // indices without another range check.
    ClearNetwork();
    const int32_t n = static_cast<int32_t>(data.triangles.size());
    // All triangles exist before links are set, so a neighbour later in the list can be pointed
    // at. Resizing the array afterwards could leave these pointers dangling.
    area.triangles.Resize(n);
    for (int32_t i = 0; i < n; ++i) {
        const NavFileTriangle& from = data.triangles[static_cast<size_t>(i)];
        AreaTriangle& t = area.triangles[i];
        t.Init(from.corners[0], from.corners[1], from.corners[2], from.groundType, from.exclusionFlags, &area);
        t.passageFlags = from.passageFlags;
        t.blocked = from.blocked;
        for (int edge = 0; edge < 3; ++edge) {
            t.edgeCosts[edge] = from.edgeCosts[edge];
            t.neighbours[edge] = from.neighbours[edge] >= 0 ? &area.triangles[from.neighbours[edge]] : nullptr;
        }
    }
    area.vertices.Resize(static_cast<int32_t>(data.vertices.size()));
    for (size_t i = 0; i < data.vertices.size(); ++i) area.vertices[static_cast<int32_t>(i)] = data.vertices[i];
    area.indexPairs.Resize(static_cast<int32_t>(data.indexPairs.size()));
    for (size_t i = 0; i < data.indexPairs.size(); ++i) area.indexPairs[static_cast<int32_t>(i)] = data.indexPairs[i];
    area.walkableCount = data.walkableCount;
    area.AllocateHeap();
    area.ComputeBounds();

    const int32_t cellCount = std::min<int32_t>(cells.count, static_cast<int32_t>(data.cells.size()));
    for (int32_t c = 0; c < cellCount; ++c) {
        NavCell* cell = cells[c];
        if (!cell) continue;
        for (const NavFileQuad& record : data.cells[static_cast<size_t>(c)]) {
            auto* quad = new NavQuad;
            quad->cell = cell;
            quad->Attach(area, record.triangleA, record.triangleB);
            // Quads keep the file's order, which lets the next pass pair quads[i] with records[i].
            // This needs the cells to be empty beforehand.
            cell->quads.Append(quad);
        }
    }
    // Neighbours point into the cells at x - 1 and z - 1; an index beyond what is there means none.
    for (int32_t c = 0; c < cellCount; ++c) {
        NavCell* cell = cells[c];
        if (!cell) continue;
        // Cells run row by row: with cellsX 4, cell 6 is x 2, z 1, and its low neighbours are
        // cells 5 and 2. Without the x > 0 test, a row's first cell would link to the end of the
        // previous row.
        const int32_t x = c % cellsX, z = c / cellsX;
        NavCell* lowX = x > 0 ? cells[c - 1] : nullptr;
        NavCell* lowZ = z > 0 ? cells[c - cellsX] : nullptr;
        const std::vector<NavFileQuad>& records = data.cells[static_cast<size_t>(c)];
        for (int32_t i = 0; i < cell->quads.count; ++i) {
            NavQuad* quad = cell->quads[i];
            const NavFileQuad& record = records[static_cast<size_t>(i)];
            if (lowX && record.lowX != kNoNeighbour && record.lowX < lowX->quads.count) {
                quad->lowX = lowX->quads[record.lowX];
                // The reverse link is set here because the file keeps only the low side.
                quad->lowX->highX = quad;
            }
            if (lowZ && record.lowZ != kNoNeighbour && record.lowZ < lowZ->quads.count) {
                quad->lowZ = lowZ->quads[record.lowZ];
                quad->lowZ->highZ = quad;
            }
        }
    }
    root.UpdateBounds();

    // The file holds the writer's runtime ids, which the location file keeps as the objects' ids.
    for (const NavFileCarrier& stored : data.carriers) {
        LevelObject* object = location && location->levelObjects
                                  ? location->levelObjects->FindByFileId(stored.objectId, LevelObject::kKindModel)
                                  : nullptr;
        if (!object) continue;
        int32_t at;
        // Keyed by the object's present runtime id, which may differ from the stored one. The
        // search leaves in at either the match or the place that keeps the list sorted, so the
        // appends below work for both.
        if (!BinarySearch(carriers.data, carriers.count, object->id, CarrierRecord::CompareId, &at)) {
            auto* record = new CarrierRecord{object->id, {}};
            carriers.Insert(at, &record);
        }
        for (int32_t packed : stored.packedIds) {
            // Needs the quads built above; a packed id that names none is skipped.
            NavQuad* quad = QuadFromPackedId(packed);
            if (!quad) continue;
            quad->carrier = object;
            carriers[at]->quads.Append(quad);
        }
    }
}
