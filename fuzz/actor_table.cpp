// Actor balance tables from arbitrary text: the profiles come out sorted and each is found by its
// name, clamped cells stay in their ranges, and the level scaling's "acto" list gives back the
// scaling memory it was written from.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "characters/ai/ai_profile_table.h"
#include "characters/ai/level_scaling.h"
#include "foundation/formats/chunk.h"
#include "foundation/formats/chunk_writer.h"

namespace fuzz_actor_table {

namespace {

bool Within(float value, float low, float high) { return !(value < low || value > high); }

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!aiProfileTable.LoadText(text, "fuzz.txt") && !aiProfileTable.Profiles().empty()) std::abort();
    const auto& profiles = aiProfileTable.Profiles();
    std::vector<int32_t> levels;
    for (size_t i = 0; i < profiles.size(); ++i) {
        AiProfile& p = *profiles[i];
        if (p.name.empty() || (i > 0 && profiles[i - 1]->name > p.name)) std::abort();
        const AiProfile* found = aiProfileTable.Find(p.name.c_str());
        if (!found || found->name != p.name) std::abort();
        if ((p.minDistanceAngles >> 8) > 180 || (p.minDistanceAngles & 0xFF) > 180 || p.stayChance > 100) std::abort();
        if (!Within(p.wanderChance, 0.0f, 1.0f) || !Within(p.sensitivity, 0.0f, 1.0f)) std::abort();
        if (p.strengthClass < 0 || p.strengthClass > 8) std::abort();
        p.scaledLevel = static_cast<int32_t>(i % 7);
        p.cachedLevel = static_cast<int32_t>(i % 3);
        levels.push_back(p.scaledLevel);
    }

    ChunkWriter writer;
    writer.BeginList("acto", 0);
    levelScaling.Write(writer);
    writer.EndList(false);
    Chunk* tree = writer.Detach();
    levelScaling.Reset();
    levelScaling.Read(tree);
    tree->Free();
    delete tree;
    // Rows of one name are found as the first of them, so only names of one row are compared.
    for (size_t i = 0; i < profiles.size(); ++i) {
        const bool shared = (i > 0 && profiles[i - 1]->name == profiles[i]->name) ||
                            (i + 1 < profiles.size() && profiles[i + 1]->name == profiles[i]->name);
        if (!shared && profiles[i]->scaledLevel != levels[i]) std::abort();
    }
    levelScaling.Reset();
    aiProfileTable.Clear();
    return 0;
}

}  // namespace fuzz_actor_table
