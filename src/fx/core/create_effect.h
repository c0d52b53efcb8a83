#pragma once
// The effect kinds by file extension: "fire.glow" makes a GlowEffect, "boom.fx" a plain Effect.
// A kind whose class is not built yet keeps its row with no maker and creates nothing, like an
// extension that names no kind.

#include <memory>

class Effect;

struct EffectKind {
    const char* word;                     // the extension, upper case
    std::unique_ptr<Effect> (*create)();  // a default-constructed effect of the kind; null: not built
};

// The row of the text after the path's last '.', compared upper-cased; null without a '.', for an
// extension longer than 31 characters, or when no row matches.
const EffectKind* FindEffectKind(const char* path);
// An empty effect of the path's kind (no file read, no owner); null when the kind is not built.
std::unique_ptr<Effect> CreateEffect(const char* path);
