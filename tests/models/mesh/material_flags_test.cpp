/*
 * Checks how material option words become bits of one drawing word. Factor names are first turned
 * into numbers, and ApplyMaterialOption then packs a source and destination pair into the word
 * beside the blended, sort and two-sided bits.
 */
#include "models/mesh/material_flags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(ParseBlendFactor, NamesAnyCaseElseTheUnknownValue) {
    // Known factors are numbered 1 to 11, so each fits in the four bits the drawing word gives it.
    // Case is ignored, but spelling is not: a hyphen or a trailing space makes the name unknown.
    struct Case {
        const char* name;
        int number;
    } cases[] = {
        {"zero", 1},
        {"one", 2},
        {"src_color", 3},
        {"one_minus_src_color", 4},
        {"SRC_ALPHA", 5},
        {"One_Minus_Src_Alpha", 6},
        {"dst_alpha", 7},
        {"one_minus_dst_alpha", 8},
        {"dst_color", 9},
        {"one_minus_dst_color", 10},
        {"src_alpha_saturate", 11},
        {"src-alpha", kUnknownBlendFactor},
        {"", kUnknownBlendFactor},
        {"one ", kUnknownBlendFactor},
    };
    for (const Case& c : cases) EXPECT_EQ(ParseBlendFactor(c.name), c.number) << c.name;
}

// Each row applies its option lists in order to a new material's word.
TEST(ApplyMaterialOption, BuildsTheDrawingWord) {
    struct Option {
        const char* word;
        const char* source;
        const char* destination;
    };
    // The source factor sits in bits 20 to 23 and the destination in bits 16 to 19: src_alpha is 5
    // and one_minus_src_alpha 6, giving 0x00560000. The top bit marks blending, 0x40000000 is sort
    // and 2 is twosided.
    struct Case {
        std::vector<Option> options;
        MaterialFlags word;
    } cases[] = {
        {{}, 0x00210000u},
        {{{"blendFunc", "one", "zero"}}, 0x00210000u},
        {{{"blendFunc", "src_alpha", "one_minus_src_alpha"}}, 0x80560000u},
        {{{"blendFunc", "src_alpha", "one_minus_src_alpha"}, {"twosided", "", ""}}, 0x80560002u},
        {{{"blendFunc", "one", "one"}}, 0x80220000u},
        {{{"sort", "", ""}, {"twosided", "", ""}}, 0x40210002u},
        // A later pair replaces the factors; the blended bit stays, and "one zero" changes nothing.
        {{{"blendFunc", "src_alpha", "one"}, {"blendFunc", "dst_color", "zero"}}, 0x80910000u},
        {{{"blendFunc", "src_alpha", "one"}, {"blendFunc", "one", "zero"}}, 0x80520000u},
    };
    for (const Case& c : cases) {
        MaterialFlags flags = kMaterialFlagsDefault;
        for (const Option& o : c.options)
            EXPECT_EQ(ApplyMaterialOption(flags, o.word, o.source, o.destination), MaterialOption::Applied);
        EXPECT_EQ(flags, c.word) << std::hex << c.word;
    }
}

TEST(ApplyMaterialOption, UnknownWordsAndFactorNamesLeaveTheWord) {
    MaterialFlags flags = 0x80560002u;
    // Option words are matched by exact case, unlike the factor names.
    EXPECT_EQ(ApplyMaterialOption(flags, "TwoSided"), MaterialOption::NotAnOption);
    EXPECT_EQ(ApplyMaterialOption(flags, "blendfunc", "one", "one"), MaterialOption::NotAnOption);
    // Stored as is, the unknown value would fill bits 16 to 31.
    EXPECT_EQ(ApplyMaterialOption(flags, "blendFunc", "src-alpha", "one"), MaterialOption::BadBlendFactor);
    // The source is valid here, so the unchanged word also shows that neither factor is stored
    // unless both are known.
    EXPECT_EQ(ApplyMaterialOption(flags, "blendFunc", "one", ""), MaterialOption::BadBlendFactor);
    EXPECT_EQ(flags, 0x80560002u);
}
