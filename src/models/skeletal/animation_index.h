#pragma once
// The index by which game code asks a skeletal model for an animation by meaning rather than by
// exact name. A name "base.TAG1.TAG2.n" files the animation under its base name (any letter case),
// two four-character tags and a variant number: attack.ABCD.EFGH.2, walk (tags 0, number 0),
// walk...3 (tags 0, number 3). A lookup falls back to the untagged entry when a tag has none of
// its own and picks among numbered variants at random by their weights.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class ModelAnimation;

struct AnimationVariant {
    int32_t number = 0;
    ModelAnimation* animation = nullptr;  // not owned
    int32_t weight = 100;
};

// A first-tag node holds second-tag nodes; a second-tag node holds the variants.
struct AnimationTagNode {
    uint32_t tag = 0;  // up to four characters, the first in the low byte; 0 untagged
    std::vector<std::unique_ptr<AnimationTagNode>> tags;       // sorted by tag
    std::vector<std::unique_ptr<AnimationVariant>> variants;  // sorted by number
};

struct AnimationNameNode {
    std::string baseName;
    std::vector<std::unique_ptr<AnimationTagNode>> tags;  // sorted by tag
};

// An animation name split by the index's convention.
struct AnimationNameParts {
    std::string_view baseName;  // before the first "."; the whole name without one
    uint32_t tag1 = 0;          // first four characters between the first and second "."
    uint32_t tag2 = 0;          // between the second and third "."
    int32_t number = 0;         // the first seven characters after the third "." as a decimal integer
};
AnimationNameParts SplitAnimationName(std::string_view name);

// Up to four characters as a tag value: the first in the low byte, zero bytes after the text.
uint32_t PackAnimationTag(std::string_view text);

class AnimationIndex {
public:
    // Files the animation under its name and then each alias, with the pick weight. An animation
    // whose base name, tags and number equal an earlier one's takes that variant over. Links the
    // animation to the name node and the variant of its last name.
    void Add(ModelAnimation* animation, int32_t weight);

    // The animation for a base name (any letter case) and two tags, among the variants numbered
    // lowest .. highest (any number when lowest is below 0), drawn by weight with RandomInt. A tag
    // the index lacks falls back to the untagged entry; no variant in the range, or none with
    // weight, gives the first variant. Null when the name, or a tag without an untagged entry, is
    // missing.
    ModelAnimation* Find(std::string_view baseName, uint32_t tag1, uint32_t tag2, int32_t lowest,
                         int32_t highest) const;

    void Clear();

    // Sorted by base name without regard to letter case.
    std::vector<std::unique_ptr<AnimationNameNode>> names;
};
