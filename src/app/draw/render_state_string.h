#pragma once
// The two small texts that set the device's drawing state: render-state strings of two-letter codes
// each followed by 0 or 1 ("zw0 zf1", "cm0", "tf1") and blend strings of a source and a destination
// factor name ("sa 1-sa", "1 0"). The engine calls the native forms with literal strings; the
// scripts' SetRenderState and SetBlending share the parsers. Both keep cachedStateKey current.

#include <cstddef>
#include <cstdint>

enum class StateStringError { None, Syntax, SourceFactor, DestinationFactor };

// Applies the codes in order and stops at the first bad token (the ones before it stay applied).
StateStringError SetRenderStateString(const char* text);
// Checks both factors and the token count first; applies nothing on an error.
StateStringError SetBlendString(const char* text);

// The native forms: 1, or the fatal error "bad argument #1 to "SetRenderState"" ("SetBlending").
int ApplyRenderStateString(const char* text);
int ApplyBlendString(const char* text);

constexpr int kNoBlendFactor = 0;
// The Direct3D blend code of the first factor name (0, 1, sc, 1-sc, sa, 1-sa, da, 1-da, dc, 1-dc,
// sasat) that begins with the length bytes of text; kNoBlendFactor when none does.
int BlendFactorCode(const char* text, size_t length);

// The mip filter that device set-up picks: linear when the device filters between mip levels.
uint32_t DeviceMipFilter();
