#pragma once
// The chunk tree a location's save wrote, read back and freed with the test.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/formats/chunk.h"

struct SavedChunkTree {
    Chunk* root = nullptr;
    SavedChunkTree() = default;
    SavedChunkTree(const SavedChunkTree&) = delete;
    SavedChunkTree& operator=(const SavedChunkTree&) = delete;
    ~SavedChunkTree() {
        if (!root) return;
        root->Free();
        delete root;
    }
    // The root's first child of that tag, or null.
    Chunk* Find(const char* tag) const {
        for (uint32_t i = 0; i < root->Count(); ++i)
            if (root->Child(i)->tag == MakeTag(tag)) return root->Child(i);
        return nullptr;
    }
    // The tags of the root's children, in order.
    std::vector<std::string> Tags() const {
        std::vector<std::string> tags;
        for (uint32_t i = 0; i < root->Count(); ++i) tags.emplace_back(root->Child(i)->NameString());
        return tags;
    }
};
