#pragma once
// A parsed .x file: its data objects with their records, in the text or the binary form. Templates
// that the file declares are skipped (a declared template that carries the standard identifier of
// one of the kinds below makes its name another name for that kind). Only the kinds the mesh import
// reads keep their records and children; other data objects are checked for syntax and dropped.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "models/xfile/xfile_result.h"

enum class XTemplateKind : uint8_t {
    Unknown,
    Frame,
    Mesh,
    FrameTransformMatrix,
    MeshMaterialList,
    MeshNormals,
    MeshTextureCoords,
    Material,
    TextureFilename,
};

struct XDataObject;

// A child of a data object: a nested data object (object null when its kind is not read), or a
// reference by name, resolved to the named object once the whole file is read (null when no object
// of a known kind has that name).
struct XChild {
    const XDataObject* object = nullptr;
    bool isReference = false;
};

struct XDataObject {
    XTemplateKind kind = XTemplateKind::Unknown;
    std::string name;
    // False when the object's values do not fill its template's members: its record cannot be read.
    bool hasRecord = false;
    // The record in its template's layout, one 32-bit word per DWORD or FLOAT member (floats as
    // their bits; 64-bit floats of the file are narrowed).
    std::vector<uint32_t> words;
    std::string text;  // the STRING member (TextureFilename)
    std::vector<XChild> children;
};

class XFileDocument {
public:
    // Objects nested deeper than this fail the parse (it keeps the readers' recursion bounded).
    static constexpr int kMaxDepth = 256;

    // Reads the whole file. Returns 0, or a failure code with error() saying what and where.
    int32_t Parse(const void* buffer, size_t size);

    const std::vector<const XDataObject*>& TopLevel() const { return topLevel_; }
    const std::string& Error() const { return error_; }

private:
    template <class Tokens>
    friend class XParser;

    std::deque<XDataObject> objects_;  // stable addresses for the children's pointers
    std::vector<const XDataObject*> topLevel_;
    std::string error_;
};
