#pragma once
// Import of .x meshes: a file in memory becomes a tree of frames and meshes under a root named
// "D3DFile_Root". Static models read .x files through this and copy what they need from the nodes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "models/xfile/xfile_node.h"
#include "models/xfile/xfile_result.h"

struct XDataObject;

class XFileScene {
public:
    // Replaces the tree with the one of the file at buffer. Returns 0, or a negative code when the
    // buffer is no readable .x file (the tree is then empty and error says what and where: "line N"
    // in text files, "byte N" in binary ones).
    int32_t Load(const void* buffer, size_t size);
    void Clear();

    std::unique_ptr<XFileNode> root;
    std::string error;
};

// Readers of data objects; each appends what it builds to the parent's child chain. ReadXFrame and
// ReadXMesh answer 0, or kXFileFail when the object's record cannot be read (nothing is added).
int32_t ReadXFrame(const XDataObject& data, XFileNode& parent);
int32_t ReadXMesh(const XDataObject& data, XFileNode& parent);
// Reads the Material children (and references to Materials) of a material list into slots 0, 1 ...
void ReadXMaterialList(const XDataObject& list, XFileNode& node);
void ReadXMaterial(const XDataObject& data, XFileNode& node, uint32_t number);
