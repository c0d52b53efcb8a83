/*
 * Turns a list of Direct3D texture stages into the text of an ARB fragment program.
 * StageProgramText writes the declarations, then walks the stages in order, carrying the running
 * colour in the register cur, and ProgramWriter appends the instructions of each operation. A bump
 * stage leaves cur alone and hands a coordinate offset, and perhaps a brightness scale, to the
 * next stage that is not one. The texture factor, bump matrices and luminance pairs are read from
 * program.env, so new values for them leave the text as it was.
 */
#include "platform/render/gl/gl_stage_program.h"

#include "platform/render/render_types.h"

namespace {

// Operation numbers of Direct3D's D3DTEXTUREOP, used as case labels beside the D3DTOP_ names, so
// they must stay distinct from those.
constexpr uint32_t kAddSigned2x = 9;
constexpr uint32_t kAddSmooth = 11;
constexpr uint32_t kBlendFactorAlpha = 14;
constexpr uint32_t kBlendTextureAlphaPremultiplied = 15;

bool IsBump(uint32_t op) { return op == D3DTOP_BUMPENVMAP || op == D3DTOP_BUMPENVMAPLUMINANCE; }

// The half of a stage reads its texture (the fixed-function path asks the same).
bool ReadsTexture(uint32_t op, uint32_t arg1, uint32_t arg2) {
    // These two weigh by the texture's alpha, whatever their arguments name.
    if (op == D3DTOP_BLENDTEXTUREALPHA || op == kBlendTextureAlphaPremultiplied) return true;
    const bool one = op == D3DTOP_SELECTARG1, two = op == D3DTOP_SELECTARG2;
    // The low four bits pick the source and the rest are modifiers; a select operation ignores its
    // other argument, so a texture named there does not count.
    return (!two && (arg1 & 0x0F) == D3DTA_TEXTURE) || (!one && (arg2 & 0x0F) == D3DTA_TEXTURE);
}

class ProgramWriter {
public:
    void Line(const std::string& line) {
        text += line;
        text += '\n';
    }

    // The operand of a texture argument; a complement is worked out into scratch first.
    std::string Argument(uint32_t arg, const std::string& scratch) {
        std::string source;
        switch (arg & 0x0F) {
        case D3DTA_DIFFUSE: source = "diffuse"; break;
        case D3DTA_SPECULAR: source = "specular"; break;
        case D3DTA_TEXTURE: source = "tex"; break;
        case D3DTA_TFACTOR: source = "factor"; break;
        default: source = "cur"; break;  // the current value, and the temporary register
        }
        if (arg & D3DTA_ALPHAREPLICATE) source += ".w";
        if (!(arg & D3DTA_COMPLEMENT)) return source;
        // Emitted before the instruction that uses it. Operation passes a different scratch
        // register for each argument, so two complements in one operation do not overwrite each
        // other.
        Line("SUB " + scratch + ", one, " + source + ";");
        return scratch;
    }

    // res, through the write mask, from one Direct3D operation.
    void Operation(uint32_t op, uint32_t arg1, uint32_t arg2, const std::string& mask) {
        const std::string out = "res" + mask;
        if (op == D3DTOP_DISABLE) {
            Line("MOV " + out + ", cur;");
            return;
        }
        const std::string a = Argument(arg1, "a1"), b = Argument(arg2, "a2");
        switch (op) {
        case D3DTOP_SELECTARG1: Line("MOV " + out + ", " + a + ";"); break;
        case D3DTOP_SELECTARG2: Line("MOV " + out + ", " + b + ";"); break;
        case D3DTOP_MODULATE2X:
        case D3DTOP_MODULATE4X:
            Line("MUL t, " + a + ", " + b + ";");
            Line("MUL_SAT " + out + ", t, " + (op == D3DTOP_MODULATE2X ? "two" : "four") + ";");
            break;
        case D3DTOP_ADD: Line("ADD_SAT " + out + ", " + a + ", " + b + ";"); break;
        case D3DTOP_ADDSIGNED:
            // The sum stays unclamped in t until the bias is off: 0.75 + 0.75 gives 1.5, then 1.0,
            // where clamping first would give 0.5.
            Line("ADD t, " + a + ", " + b + ";");
            Line("SUB_SAT " + out + ", t, half;");
            break;
        case kAddSigned2x:
            Line("ADD t, " + a + ", " + b + ";");
            Line("SUB t, t, half;");
            Line("MUL_SAT " + out + ", t, two;");
            break;
        case D3DTOP_SUBTRACT: Line("SUB_SAT " + out + ", " + a + ", " + b + ";"); break;
        case kAddSmooth:
            // a + b * (1 - a): 0.5 and 0.5 give 0.75.
            Line("SUB t, one, " + a + ";");
            Line("MAD_SAT " + out + ", " + b + ", t, " + a + ";");
            break;
        case D3DTOP_BLENDDIFFUSEALPHA:
        case D3DTOP_BLENDTEXTUREALPHA:
        case kBlendFactorAlpha:
        case D3DTOP_BLENDCURRENTALPHA: {
            const char* weight = op == D3DTOP_BLENDDIFFUSEALPHA   ? "diffuse.w"
                                 : op == D3DTOP_BLENDTEXTUREALPHA ? "tex.w"
                                 : op == kBlendFactorAlpha        ? "factor.w"
                                                                  : "cur.w";
            // LRP gives weight * a + (1 - weight) * b, so a weight of 0.25 takes a quarter of the
            // first argument.
            Line(std::string("LRP_SAT ") + out + ", " + weight + ", " + a + ", " + b + ";");
            break;
        }
        case kBlendTextureAlphaPremultiplied:
            Line("SUB t, one, tex.w;");
            Line("MAD_SAT " + out + ", " + b + ", t, " + a + ";");
            break;
        case D3DTOP_DOTPRODUCT3:
            // Both arguments as signed vectors; the product fills every channel, alpha too.
            Line("MAD t, " + a + ", two, minusOne;");
            Line("MAD u, " + b + ", two, minusOne;");
            Line("DP3_SAT res, t, u;");
            break;
        default: Line("MUL_SAT " + out + ", " + a + ", " + b + ";"); break;  // MODULATE and the rarer products
        }
    }

    std::string text;
};

}  // namespace

std::string StageProgramText(const std::vector<StageProgramStage>& stages, StageProgramFog fog, bool colourSum) {
    ProgramWriter w;
    w.Line("!!ARBfp1.0");
    switch (fog) {
    // With a fog option GL blends the fog into the program's result itself, so no instruction
    // below deals with it.
    case StageProgramFog::Linear: w.Line("OPTION ARB_fog_linear;"); break;
    case StageProgramFog::Exp: w.Line("OPTION ARB_fog_exp;"); break;
    case StageProgramFog::Exp2: w.Line("OPTION ARB_fog_exp2;"); break;
    case StageProgramFog::None: break;
    }
    w.Line("ATTRIB diffuse = fragment.color.primary;");
    w.Line("ATTRIB specular = fragment.color.secondary;");
    w.Line("PARAM factor = program.env[0];");
    w.Line("PARAM one = {1, 1, 1, 1};");
    w.Line("PARAM minusOne = {-1, -1, -1, -1};");
    w.Line("PARAM half = {0.5, 0.5, 0.5, 0.5};");
    w.Line("PARAM two = {2, 2, 2, 2};");
    w.Line("PARAM four = {4, 4, 4, 4};");
    w.Line("PARAM zero = {0, 0, 0, 0};");
    // A stored byte s stands for the signed value s - 128, read as a fraction of 128.
    w.Line("PARAM unsign = {1.9921875, 1.9921875, 1.9921875, 1.9921875};");
    // The stage number in each name ties the declaration to its use in the second loop; only bump
    // stages use them.
    for (size_t i = 0; i < stages.size(); ++i) {
        if (!IsBump(stages[i].colourOp)) continue;
        const std::string n = std::to_string(i);
        w.Line("PARAM matrix" + n + " = program.env[" + std::to_string(StageProgramMatrixEntry(static_cast<int>(i))) + "];");
        w.Line("PARAM luminance" + n + " = program.env[" +
               std::to_string(StageProgramLuminanceEntry(static_cast<int>(i))) + "];");
    }
    w.Line("TEMP cur, tex, res, t, u, a1, a2, offset, scale, coord;");
    w.Line("MOV cur, diffuse;");

    bool moved = false, scaled = false;  // the stage before was a bump stage, with luminance
    for (size_t i = 0; i < stages.size(); ++i) {
        const StageProgramStage& s = stages[i];
        const std::string n = std::to_string(i);
        const std::string coords = "fragment.texcoord[" + n + "]";
        const std::string unit = "texture[" + n + "], 2D;";
        if (IsBump(s.colourOp)) {
            // The current value passes on; the stage only moves the next one's coordinates:
            // u += M00 du + M10 dv, v += M01 du + M11 dv.
            if (s.textured) {
                w.Line("TEX t, " + coords + ", " + unit);
                // A sampled byte arrives as s / 255, and 1.9921875 is 255 / 128, so this yields s
                // / 128 - 1: 128 becomes 0, 192 becomes 0.5 and 0 becomes -1.
                w.Line("MAD t, t, unsign, minusOne;");
                // du is in the sample's x and dv in its w; the matrix entry holds M00, M01, M10,
                // M11 in that order.
                w.Line("MUL offset, t.x, matrix" + n + ".xyxy;");
                w.Line("MAD offset, t.w, matrix" + n + ".zwzw, offset;");
            } else {
                // A zero offset leaves the next stage's coordinates as they are, while a luminance
                // scale still applies.
                w.Line("MOV offset, zero;");
            }
            moved = true;
            scaled = s.colourOp == D3DTOP_BUMPENVMAPLUMINANCE;
            // The bump map has no luminance of its own: it reads as 1.
            if (scaled) w.Line("ADD_SAT scale, luminance" + n + ".x, luminance" + n + ".y;");
            // Skips the reset of moved and scaled, which must last until the next stage that is
            // not a bump stage, and the copy from res, which this stage has not written. Of two
            // bump stages in a row, the later one's offset replaces the earlier's.
            continue;
        }
        const bool colourReads = ReadsTexture(s.colourOp, s.colourArg1, s.colourArg2);
        // A dot product in the colour half leaves the alpha operation unused, so its arguments
        // call for no texture read.
        const bool alphaReads = s.colourOp != D3DTOP_DOTPRODUCT3 && ReadsTexture(s.alphaOp, s.alphaArg1, s.alphaArg2);
        if (s.textured && (colourReads || alphaReads)) {
            if (moved) {
                w.Line("ADD coord, " + coords + ", offset;");
                w.Line("TEX tex, coord, " + unit);
                // Only the colour is scaled; the texture's alpha stays whole for blend weights and
                // the alpha half.
                if (scaled) w.Line("MUL tex.xyz, tex, scale;");
            } else {
                w.Line("TEX tex, " + coords + ", " + unit);
            }
        }
        moved = scaled = false;
        // Without a texture a half that would read it passes the current value on.
        if (!s.textured && colourReads)
            w.Line("MOV res.xyz, cur;");
        else
            w.Operation(s.colourOp, s.colourArg1, s.colourArg2, ".xyz");
        // The dot product is written to all of res, so an alpha operation after it would overwrite
        // its w.
        if (s.colourOp != D3DTOP_DOTPRODUCT3) {
            if (!s.textured && alphaReads)
                w.Line("MOV res.w, cur;");
            else
                w.Operation(s.alphaOp, s.alphaArg1, s.alphaArg2, ".w");
        }
        // Both halves write res and cur changes only here, so each reads the value the stage was
        // given.
        w.Line("MOV cur, res;");
    }
    // A fragment program replaces GL's own colour sum, so specular is added here, after the last
    // stage and without touching alpha.
    if (colourSum) w.Line("ADD_SAT cur.xyz, cur, specular;");
    w.Line("MOV result.color, cur;");
    w.Line("END");
    return w.text;
}
