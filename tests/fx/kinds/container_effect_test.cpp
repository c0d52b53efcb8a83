// The container: parts loaded straight from their files, their draw groups, the owner handed over
// on Start and taken back on Stop, finished parts dropped, the scale passed on, and the nesting
// guard against a file that contains itself.

#include "fx/kinds/container_effect.h"
#include "fx/core/effect_part.h"
#include "fx/kinds/flash_effect.h"
#include "fx/fx_fixture.h"
#include "fx/kinds/glow_effect.h"
#include "support/log_capture.h"

namespace {

// The fixture adds one helper to FxTest. A test writes the part files, loads a container that
// names them and then drives the container by hand, reading parts, owners and positions straight
// from the objects. Parts are loaded together with the container, so a file written after the call
// to Container() comes too late.
class ContainerTest : public FxTest {
protected:
    // A container loaded from data\fx\<name> with the keys; the parts' files are written first.
    std::unique_ptr<ContainerEffect> Container(const std::string& name, const std::string& keys) {
        auto c = std::make_unique<ContainerEffect>();
        // ASSERT_TRUE needs a function returning void, so a failed load is only recorded here and
        // the container is returned all the same.
        EXPECT_TRUE(Load(*c, name, keys));
        return c;
    }
};

TEST_F(ContainerTest, PartsDrawInTheGroupsTheyShare) {
    data.Write("data\\fx\\g.glow", "(size 10)");
    data.Write("data\\fx\\p.part", "(size 2)");
    auto c = Container("c.cont", "(fx data\\fx\\g.glow)(fx data\\fx\\p.part)(fx data\\fx\\x.fx)");
    ASSERT_EQ(c->parts.size(), 2u) << "a part that does not load is left out";
    // The container's mask is the union of its parts' masks: the glow brings its own groups and
    // the second part adds 8.
    EXPECT_EQ(c->renderGroups, GlowEffect::kRenderGroups | 8);
    EXPECT_EQ(c->parts[0]->fileName, "data\\fx\\g.glow");
    for (const auto& part : c->parts) EXPECT_EQ(part->owner, nullptr) << "a part has no owner while it loads";

    c->owner = &host;
    c->Start();
    auto* glow = static_cast<GlowEffect*>(c->parts[0].get());
    frameTime = 0.1;
    // fadeInPass[0] is the sign that the glow was drawn. The container itself draws in group 8, so
    // the part's own mask has to hold the glow back. This call must come before the next one,
    // which leaves the value above 0.
    c->Render(8, 0);
    EXPECT_EQ(glow->fadeInPass[0], 0.0f) << "the glow is not drawn in group 8";
    c->Render(GlowEffect::kRenderGroups, 0);
    EXPECT_GT(glow->fadeInPass[0], 0.0f);
}

TEST_F(ContainerTest, OwnerIsHandedOverOnStartAndTakenBackOnStop) {
    data.Write("data\\fx\\a.fx", "(addY 5)");
    data.Write("data\\fx\\b.fx", "");
    auto c = Container("c.cont", "(fx data\\fx\\a.fx)(fx data\\fx\\b.fx)(addY 1)");
    c->owner = &host;
    c->Start();
    for (const auto& part : c->parts) {
        EXPECT_EQ(part->owner, &host);
        EXPECT_TRUE(part->IsRunning());
    }
    // The parts get the position as it was given, not the one raised by the container. From y = 10
    // the container stands at 10 + 1 = 11, the first part at 10 + 5 = 15 and the second at 10 + 0
    // = 10. Passing on the raised value would give 16 and 11.
    c->SetPosition(Vec3{1, 10, 2});
    EXPECT_FLOAT_EQ(c->position.y, 11.0f) << "the container's own addY";
    EXPECT_FLOAT_EQ(c->parts[0]->position.y, 15.0f) << "each part applies its own";
    EXPECT_FLOAT_EQ(c->parts[1]->position.y, 10.0f);

    c->Stop();
    for (const auto& part : c->parts) {
        EXPECT_EQ(part->owner, nullptr);
        EXPECT_FALSE(part->IsRunning());
    }
    // The container keeps its own owner through Stop, so a second Start can hand it over again
    // without setting it anew.
    c->Start();
    EXPECT_EQ(c->parts[1]->owner, &host);
    c->Detach(0);
    EXPECT_EQ(c->parts[1]->owner, nullptr) << "detaching stops it, whatever the argument";

    std::unique_ptr<Effect> clone = c->Clone();
    auto* copy = static_cast<ContainerEffect*>(clone.get());
    ASSERT_EQ(copy->parts.size(), 2u);
    EXPECT_NE(copy->parts[0].get(), c->parts[0].get()) << "clones of the parts";
    EXPECT_FLOAT_EQ(copy->parts[0]->addY, 5.0f);
    EXPECT_EQ(copy->parts[0]->owner, nullptr);
}

TEST_F(ContainerTest, FinishedPartsAreDroppedAndTheLastEndsTheContainer) {
    data.Write("data\\fx\\once.fx", "");
    data.Write("data\\fx\\f.flash", "(move 10 0.1)");
    auto c = Container("c.cont", "(fx data\\fx\\f.flash)(fx data\\fx\\once.fx)");
    c->owner = &host;
    c->Start();
    // The flash needs 0.1 s. The first update brings it to 0.0625 s and the second to 0.125 s,
    // past its end but still reported as running; the third update returns false.
    frameTime = 0.0625;
    EXPECT_TRUE(c->Update());
    ASSERT_EQ(c->parts.size(), 1u) << "the plain effect ends on its first update";
    EXPECT_NE(dynamic_cast<FlashEffect*>(c->parts[0].get()), nullptr);
    EXPECT_TRUE(c->Update()) << "the flash passes 10";
    EXPECT_FALSE(c->Update()) << "and ends";
    EXPECT_TRUE(c->parts.empty());

    auto empty = Container("e.cont", "(fx data\\fx\\none.glow)");
    // Neither Start nor an owner is needed here: an empty part list is enough to finish.
    EXPECT_FALSE(empty->Update()) << "no loadable part: finished at once";
}

TEST_F(ContainerTest, OnlyTheScaleReachesTheParts) {
    data.Write("data\\fx\\a.fx", "");
    const struct {
        // The value is compared whole, not tested bit by bit: 10 is 8 and 2 together, and it does
        // not get through although each of them does alone.
        int bit;
        bool reaches;
    } cases[] = {{2, true}, {8, true}, {4, false}, {1, false}, {10, false}};
    for (const auto& c : cases) {
        auto container = Container("c.cont", "(fx data\\fx\\a.fx)");
        container->SetModifier(c.bit, 1.5f);
        const Effect& part = *container->parts[0];
        // SetModifier takes a bit and ModifierValue an index, so bit 2 is read back at index 1.
        EXPECT_EQ(part.ModifierValue(1), c.reaches ? 1.5f : 0.0f) << "bit " << c.bit << " arrives as bit 2";
        // Joining the other three slots with "or" gives 0 only if all of them are 0, which shows
        // that bit 8 is not also stored in a slot of its own.
        EXPECT_EQ(part.modifiers[0] | part.modifiers[2] | part.modifiers[3], 0) << "bit " << c.bit;
    }
}

TEST_F(ContainerTest, PartPathsAreCheckedAndRelativeOnesFollowTheFile) {
    data.Write("data\\fx\\sub\\near.fx", "(addY 2)");
    // The name alone has kMaxPartPath characters, so the folder and the extension push the path
    // past the limit.
    const std::string longName(ContainerEffect::kMaxPartPath, 'a');
    // The container lies in data\fx\sub, and relative paths start there. ".\near.fx" finds the
    // file next to it, while three steps up lead through data\fx and data to the folder above,
    // which is outside.
    const struct {
        std::string key;
        const char* logged;  // null: loaded
    } cases[] = {
        {"(fx .\\near.fx)", nullptr},
        {"(fx data\\fx\\sub\\missing.fx)", "\"data\\fx\\sub\\missing.fx\" cannot be opened"},
        {"(fx data\\fx\\sub\\near.nokind)", "names no effect kind"},
        {"(fx ..\\..\\..\\near.fx)", "lies outside the data folders"},
        {"(fx /tmp/near.fx)", "lies outside the data folders"},
        {"(fx data\\" + longName + ".fx)", "longer than 127 characters"},
    };
    for (const auto& c : cases) {
        // A fresh capture for each case keeps a message of an earlier case from satisfying the
        // search below.
        LogCapture log;
        auto container = Container("sub\\c.cont", c.key);
        // A refused part does not fail the container: Container() still expects the load to
        // succeed, and only the part list shows the difference.
        EXPECT_EQ(container->parts.size(), c.logged ? 0u : 1u) << c.key;
        if (c.logged) {
            EXPECT_NE(log.Text().find(c.logged), std::string::npos) << log.Text();
            EXPECT_NE(log.Text().find("data\\fx\\sub\\c.cont"), std::string::npos) << "names the container file";
        }
    }
}

TEST_F(ContainerTest, AFileThatContainsItselfStopsEightLevelsDown) {
    LogCapture log;
    // Named twice: below the top the second copy is skipped too, so the loads do not multiply at
    // every level.
    auto top = Container("self.cont", "(fx .\\self.cont)(fx .\\self.cont)");
    ASSERT_EQ(top->parts.size(), 2u);
    for (const auto& first : top->parts) {
        // The count starts at 1 for the part directly below the top and grows by one for each
        // container further down. The walk ends at the container whose own parts were refused,
        // which is the eighth.
        int levels = 1;
        const auto* at = dynamic_cast<const ContainerEffect*>(first.get());
        ASSERT_NE(at, nullptr);
        while (!at->parts.empty()) {
            // With both copies loaded at each level there would be 2, 4, 8 and finally 256
            // containers on the eighth level.
            EXPECT_EQ(at->parts.size(), 1u) << "level " << levels;
            at = dynamic_cast<const ContainerEffect*>(at->parts[0].get());
            ASSERT_NE(at, nullptr);
            ++levels;
        }
        EXPECT_EQ(levels, kMaxPartNesting);
    }
    EXPECT_NE(log.Text().find("data\\fx\\self.cont: part \"data\\fx\\self.cont\" nests deeper than 8 containers"),
              std::string::npos)
        << log.Text();

    // The guard is free again for the next file.
    data.Write("data\\fx\\a.fx", "");
    EXPECT_EQ(Container("c.cont", "(fx data\\fx\\a.fx)")->parts.size(), 1u);
}

}  // namespace
