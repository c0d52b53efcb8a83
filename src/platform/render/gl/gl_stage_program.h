#pragma once
// A draw's texture stages written as an ARB fragment program, for the draws the fixed-function
// combiners cannot do: a bump stage (D3DTOP_BUMPENVMAP, D3DTOP_BUMPENVMAPLUMINANCE) moves the
// texture coordinates of the stage after it by its du/dv texel turned through the stage's bump
// matrix, and with luminance scales that stage's texture colour.
//
// The program reads its constants from the program environment: entry 0 is the texture factor;
// for stage i, entry 1 + 2i holds the bump matrix (M00, M01, M10, M11) and entry 2 + 2i the
// luminance scale and offset. Bump maps are read as pixelFormatV8U8 uploaded with each signed byte
// moved to unsigned (b + 128): luminance holds du and alpha dv.

#include <cstdint>
#include <string>
#include <vector>

struct StageProgramStage {
    uint32_t colourOp = 0, colourArg1 = 0, colourArg2 = 0;
    uint32_t alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0;
    bool textured = false;  // the stage has a texture it may read
};

enum class StageProgramFog { None, Linear, Exp, Exp2 };

constexpr int StageProgramMatrixEntry(int stage) { return 1 + 2 * stage; }
constexpr int StageProgramLuminanceEntry(int stage) { return 2 + 2 * stage; }

// stages: the active stages in order, up to the first disabled one. colourSum adds the specular
// colour after the stages, as the fixed-function colour sum does.
std::string StageProgramText(const std::vector<StageProgramStage>& stages, StageProgramFog fog, bool colourSum);
