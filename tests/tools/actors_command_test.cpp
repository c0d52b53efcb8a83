// datatool actors: the actor balance table as one line of JSON in name order, with the default
// balance values; the demo table has a golden output.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "characters/ai/balance.h"
#include "datatool_fixture.h"
#include "platform/path_resolver.h"
#include "support/scoped_value.h"

namespace {

class ActorsCommand : public DatatoolDataTest {
protected:
    ActorsCommand() : DatatoolDataTest("actors") {}
    void TearDown() override {
        SetDataRoot("");
        ClearPathCache();
    }
};

TEST_F(ActorsCommand, ListsRowsInNameOrderWithDefaultBalance) {
    // A config that changed the class adjustment must not reach the tool. Names keep bytes above
    // 0x7F (shown as U+0080..U+00FF); the code's number fills the high 16 bits.
    std::string out, err;
    {
        ScopedValue keepBalance{gameBalance};
        gameBalance.correctEnemy[2] = 0.0f;
        Write("t.txt", "name\ttype\tcode\thp\tspeed\tdam1\trange1\tcom\n"
                       "\xC4rger\tN\tzz 65535\t1\t80\t2\t3 4\tENEMY0 50\n"
                       "bat\t\t\t\t\t\t\n");
        ASSERT_EQ(Run({"data/t.txt"}, out, err), 0) << err;
    }
    EXPECT_EQ(out,
              R"({"profiles":[{"name":"bat","type":0,"code":0,"hp":[50,50],"speed":[50,50,50],"immune":0,)"
              R"("resist":[0,0,0],"recoil":0,"dam":[[0,0],[0,0],[0,0]],"range":[[0,0,0],[0,0,0],[0,0,0]],)"
              R"("update":0.270000011,"break":[0.699999988,1.5],"leave":[5,50],"hear":180,"minDist":0,)"
              R"("minDistAngles":0,"walk":0,"back":0,"lurk":[0,0],"com":[0,0],"sensitive":1,"stay":[0,180],)"
              R"("defence":[0,0]},{"name":")" "\xC3\x84" R"(rger","type":4,"code":4294933114,"hp":[1,1],)"
              R"("speed":[76.8000031,76.8000031,80],"immune":0,"resist":[0,0,0],"recoil":0,)"
              R"("dam":[[2,2],[0,0],[0,0]],"range":[[3,4,4],[0,0,0],[0,0,0]],"update":0.270000011,)"
              R"("break":[0.699999988,1.5],"leave":[5,50],"hear":180,"minDist":0,"minDistAngles":0,"walk":0,)"
              R"("back":0,"lurk":[0,0],"com":[1048576,50],"sensitive":1,"stay":[0,180],"defence":[0,0]}]})"
              "\n");

    Write("noname.txt", "Name\ttype\tcode\thp\tspeed\tdam1\trange1\nx\n");
    ExpectFailures({{"data\\noname.txt", "needs the columns"}, {"data\\none.txt", "cannot be opened"}});
}

TEST(ActorsCommandDemo, TheDemoTableMatchesItsGoldenOutput) {
    const std::filesystem::path golden = std::filesystem::path(VELTOR_TEST_DATA_DIR) / "tools" / "actors_demo.json";
    std::string out, err;
    ASSERT_EQ(RunSubcommand(ProjectRoot(), "actors", {"data\\config\\actors.txt"}, out, err), 0) << err;
    EXPECT_EQ(err, "");
    if (RewriteGoldenWhenAsked(golden, out)) GTEST_SKIP() << "rewrote " << golden;
    EXPECT_EQ(out, ReadWholeFile(golden)) << "run with VELTOR_UPDATE_GOLDEN=1 to accept a deliberate change";
}

}  // namespace
