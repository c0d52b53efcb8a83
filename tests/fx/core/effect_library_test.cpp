// The library of effect prototypes: one entry per file whatever the letter case, counted uses, the
// paths it refuses, and releases that arrive after it was cleared.

#include "fx/core/fx_attachment.h"
#include "fx/fx_instance_fixture.h"

namespace {

using EffectLibraryTest = FxListTest;

TEST_F(EffectLibraryTest, OneEntryPerFileInAnyCaseWithCountedUses) {
    data.Write("fx/fire.glow", "(size 10)\n(dyn (life 3))\n");
    EffectLibraryEntry* upper = effectLibrary.Get("FX/Fire.GLOW");
    ASSERT_NE(upper, nullptr);
    EXPECT_EQ(effectLibrary.Get("fx/fire.glow"), upper);
    EXPECT_EQ(upper->name, "fx/fire.glow");
    EXPECT_EQ(upper->prototype->life, 3.0f);
    EXPECT_TRUE(upper->prototype->effect->fileName.empty()) << "the entry took the file name";

    std::unique_ptr<EffectInstance> instance = upper->Instantiate();
    EXPECT_EQ(upper->uses, 3);
    EXPECT_EQ(instance->libraryEntry, upper);
    EXPECT_TRUE(instance->effect->fileName.empty());
    EXPECT_EQ(instance->life, 3.0f) << "dyn keys reach every clone";

    effectLibrary.Release(upper);
    effectLibrary.Release(upper);
    ASSERT_EQ(effectLibrary.entries.size(), 1u) << "the instance still holds a use";
    instance.reset();
    EXPECT_TRUE(effectLibrary.entries.empty());
}

TEST_F(EffectLibraryTest, EntriesStaySortedWhateverTheOrderOfFirstUse) {
    for (const char* name : {"m.fx", "b.fx", "z.fx", "a.fx"}) File(name, "");
    std::vector<EffectLibraryEntry*> got;
    for (const char* path : {"data\\fx\\m.fx", "data\\fx\\B.fx", "data\\fx\\z.fx", "data\\fx\\a.fx"})
        got.push_back(effectLibrary.Get(path));
    std::vector<std::string> names;
    for (EffectLibraryEntry* entry : effectLibrary.entries) names.push_back(entry->name);
    EXPECT_EQ(names, (std::vector<std::string>{"data\\fx\\a.fx", "data\\fx\\b.fx", "data\\fx\\m.fx", "data\\fx\\z.fx"}));
    EXPECT_EQ(effectLibrary.Get("DATA\\FX\\M.FX"), got[0]);
}

TEST_F(EffectLibraryTest, RefusedPathsMakeNoEntry) {
    // A longer path is refused, not cut to a name it would share with others.
    std::string folder = "data\\fx\\";
    while (folder.size() < EffectLibrary::kMaxPath) folder += "d\\";
    const std::string overLimit = folder + "x.fx";
    data.Write(overLimit, "");
    File("known.fx", "");
    File("odd.abc", "");
    effectLibrary.loading.push_back("data\\fx\\known.fx");  // as while known.fx loads
    const std::string cases[] = {
        overLimit,
        "data\\fx\\missing.fx",
        "data\\fx\\odd.abc",  // no kind has the extension
        "DATA\\FX\\KNOWN.FX",  // names itself while it loads
    };
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(effectLibrary.Get(path.c_str()), nullptr);
        EXPECT_EQ(effectLibrary.Instantiate(path.c_str()), nullptr);
        EXPECT_TRUE(effectLibrary.entries.empty());
    }
    effectLibrary.loading.clear();
    EXPECT_NE(effectLibrary.Instantiate("DATA\\FX\\KNOWN.FX"), nullptr) << "once loaded it is no longer refused";
}

TEST_F(EffectLibraryTest, HoldersDestroyedAfterClearLeaveTheLibraryAlone) {
    const std::string path = File("spark.glow", "(size 4)\n");
    std::unique_ptr<EffectInstance> instance = effectLibrary.Instantiate(path.c_str());
    auto definition = std::make_unique<FxAttachment>();
    ASSERT_TRUE(definition->Set(path.c_str(), nullptr, nullptr, nullptr, 0));
    effectLibrary.Clear();  // shutdown: the entry is gone while holders remain
    instance.reset();
    definition.reset();
    EXPECT_TRUE(effectLibrary.entries.empty());
    EXPECT_NE(effectLibrary.Instantiate(path.c_str()), nullptr) << "the library still works";
}

}  // namespace
