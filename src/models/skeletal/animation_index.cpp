#include "models/skeletal/animation_index.h"

#include <algorithm>

#include "foundation/containers/binary_search.h"
#include "foundation/formats/parcon.h"
#include "foundation/math/random.h"
#include "models/skeletal/model_animation.h"
#include "platform/path_resolver.h"

namespace {

// Digits of the number the convention reads.
constexpr size_t kNumberDigits = 7;

// Tags compare as unsigned values so that the untagged 0 sorts first whatever the characters are.
int CompareTag(uint32_t tag, const std::unique_ptr<AnimationTagNode>& node) {
    return tag < node->tag ? -1 : tag > node->tag ? 1 : 0;
}

int CompareNumber(int32_t number, const std::unique_ptr<AnimationVariant>& variant) {
    return number < variant->number ? -1 : number > variant->number ? 1 : 0;
}

int CompareBaseName(std::string_view name, const std::unique_ptr<AnimationNameNode>& node) {
    return CompareNoCase(name, node->baseName);
}

// The element of a sorted list with the key, inserted at its place when missing.
template <typename Node, typename Key, typename Compare, typename Make>
Node* FindOrInsert(std::vector<std::unique_ptr<Node>>& list, const Key& key, Compare compare, Make make) {
    int32_t at = 0;
    if (!BinarySearch(list.data(), static_cast<int32_t>(list.size()), key, compare, &at)) {
        list.insert(list.begin() + at, make());
    }
    return list[static_cast<size_t>(at)].get();
}

// The node of the tag, else the untagged node when it heads the list.
const AnimationTagNode* FindTagOrUntagged(const std::vector<std::unique_ptr<AnimationTagNode>>& list, uint32_t tag) {
    int32_t at = 0;
    if (BinarySearch(list.data(), static_cast<int32_t>(list.size()), tag, CompareTag, &at)) {
        return list[static_cast<size_t>(at)].get();
    }
    if (!list.empty() && list.front()->tag == 0) return list.front().get();
    return nullptr;
}

}  // namespace

uint32_t PackAnimationTag(std::string_view text) {
    uint32_t tag = 0;
    for (size_t i = 0; i < 4 && i < text.size() && text[i] != '\0'; ++i) {
        tag |= uint32_t{static_cast<unsigned char>(text[i])} << (8 * i);
    }
    return tag;
}

AnimationNameParts SplitAnimationName(std::string_view name) {
    AnimationNameParts parts;
    // Each piece runs to the next "." or to the end.
    auto piece = [&name](size_t& start) {
        const size_t dot = name.find('.', start);
        const std::string_view text = name.substr(start, dot == std::string_view::npos ? dot : dot - start);
        start = dot == std::string_view::npos ? dot : dot + 1;
        return text;
    };
    size_t start = 0;
    parts.baseName = piece(start);
    if (start == std::string_view::npos) return parts;
    parts.tag1 = PackAnimationTag(piece(start));
    if (start == std::string_view::npos) return parts;
    parts.tag2 = PackAnimationTag(piece(start));
    if (start == std::string_view::npos) return parts;
    parts.number = ParconAtoi(std::string(name.substr(start, kNumberDigits)).c_str());
    return parts;
}

void AnimationIndex::Add(ModelAnimation* animation, int32_t weight) {
    auto file = [&](std::string_view name) {
        const AnimationNameParts parts = SplitAnimationName(name);
        AnimationNameNode* nameNode = FindOrInsert(names, parts.baseName, CompareBaseName, [&] {
            auto node = std::make_unique<AnimationNameNode>();
            node->baseName = parts.baseName;
            return node;
        });
        animation->nameNode = nameNode;
        auto makeTag = [](uint32_t tag) {
            return [tag] {
                auto node = std::make_unique<AnimationTagNode>();
                node->tag = tag;
                return node;
            };
        };
        AnimationTagNode* first = FindOrInsert(nameNode->tags, parts.tag1, CompareTag, makeTag(parts.tag1));
        AnimationTagNode* second = FindOrInsert(first->tags, parts.tag2, CompareTag, makeTag(parts.tag2));
        AnimationVariant* variant = FindOrInsert(second->variants, parts.number, CompareNumber,
                                                 [] { return std::make_unique<AnimationVariant>(); });
        variant->number = parts.number;
        variant->animation = animation;
        variant->weight = weight;
        animation->variant = variant;
    };
    file(animation->name);
    for (const std::string& alias : animation->aliases) file(alias);
}

ModelAnimation* AnimationIndex::Find(std::string_view baseName, uint32_t tag1, uint32_t tag2, int32_t lowest,
                                     int32_t highest) const {
    int32_t at = 0;
    if (!BinarySearch(names.data(), static_cast<int32_t>(names.size()), baseName, CompareBaseName, &at)) {
        return nullptr;
    }
    const AnimationTagNode* first = FindTagOrUntagged(names[static_cast<size_t>(at)]->tags, tag1);
    if (!first) return nullptr;
    const AnimationTagNode* second = FindTagOrUntagged(first->tags, tag2);
    if (!second || second->variants.empty()) return nullptr;
    const auto& variants = second->variants;

    auto begin = variants.begin();
    auto end = variants.end();
    if (lowest >= 0) {
        begin = std::find_if(variants.begin(), variants.end(), [&](const auto& v) { return v->number >= lowest; });
        end = std::find_if(begin, variants.end(), [&](const auto& v) { return v->number > highest; });
    }
    if (begin == end) return variants.front()->animation;
    // Wide enough that no weights can overflow it.
    int64_t sum = 0;
    for (auto v = begin; v != end; ++v) sum += (*v)->weight;
    if (sum <= 0) return variants.front()->animation;
    const int64_t r = RandomInt(0, static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX) - 1));
    // The first candidate whose share of the sum holds r (running sum above r). Taking the first at
    // which the running sum is only at least r would play a variant of weight 0 at the head of the
    // candidates once in every sum draws, and give the head one draw more than its weight and the
    // last one draw less: a weight of 0 says the variant is never drawn, wherever it stands.
    int64_t running = 0;
    for (auto v = begin; v != end; ++v) {
        running += (*v)->weight;
        if (running > r) return (*v)->animation;
    }
    return (*(end - 1))->animation;
}

void AnimationIndex::Clear() {
    names.clear();
}
