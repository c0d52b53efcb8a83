/*
 * Turns a path's extension into a new effect object. CreateEffect asks FindEffectKind for the
 * table row and calls the maker stored there; the file itself is not opened.
 */
#include "fx/core/create_effect.h"

#include <cstring>
#include <string>

#include "fx/kinds/bunch_effect.h"
#include "fx/kinds/container_effect.h"
#include "fx/kinds/cross_effect.h"
#include "fx/core/effect.h"
#include "fx/kinds/flash_effect.h"
#include "fx/kinds/generator_effect.h"
#include "fx/kinds/glow_effect.h"
#include "fx/kinds/light_effect.h"
#include "fx/particles/particle_effect.h"
#include "fx/kinds/random_generator_effect.h"
#include "fx/kinds/rect_effect.h"
#include "fx/kinds/shock_wave_effect.h"
#include "fx/kinds/shot2_effect.h"
#include "fx/kinds/shot_effect.h"
#include "fx/kinds/trail_effect.h"
#include "fx/kinds/tube_effect.h"

namespace {

// Gives all kinds one function signature for the table; the result converts to a pointer to the
// base class.
template <class Kind>
std::unique_ptr<Effect> Make() {
    return std::make_unique<Kind>();
}

// Each kind's maker arrives with its class.
constexpr EffectKind kKinds[] = {
    {"GLOW", Make<GlowEffect>},
    {"PART", Make<ParticleEffect>},
    {"LIGHT", Make<LightEffect>},
    {"TRAIL", Make<TrailEffect>},
    {"CROSS", Make<CrossEffect>},
    {"TUBE", Make<TubeEffect>},
    {"BUNCH", Make<BunchEffect>},
    {"SWAVE", Make<ShockWaveEffect>},
    {"RECT", Make<RectEffect>},
    {"GEN", Make<GeneratorEffect>},
    {"FX", Make<Effect>},
    {"SHOT", Make<ShotEffect>},
    {"SHOT2", Make<Shot2Effect>},
    {"RGEN", Make<RandomGeneratorEffect>},
    {"FLASH", Make<FlashEffect>},
    {"CONT", Make<ContainerEffect>},
};

constexpr size_t kMaxExtension = 31;

}  // namespace

const EffectKind* FindEffectKind(const char* path) {
    // The last dot counts: "boom.old.fx" gives "fx", while "a.b/fire" gives "b/fire", which
    // matches no row.
    const char* dot = path ? std::strrchr(path, '.') : nullptr;
    if (!dot) return nullptr;
    std::string word(dot + 1);
    if (word.size() > kMaxExtension) return nullptr;
    // Converts just the letters a to z, so the result does not depend on the locale.
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // Whole words are compared, so "SHOT2" cannot stop at the "SHOT" row and the table order is
    // free.
    for (const EffectKind& kind : kKinds)
        if (word == kind.word) return &kind;
    return nullptr;
}

std::unique_ptr<Effect> CreateEffect(const char* path) {
    const EffectKind* kind = FindEffectKind(path);
    return kind && kind->create ? kind->create() : nullptr;
}
