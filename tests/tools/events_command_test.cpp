// datatool events check and datatool flags: the events file written back as the behaviour manager
// writes it, unknown functions reported, and the names a flag file switches on.

#include <gtest/gtest.h>

#include <string>

#include "datatool_fixture.h"
#include "platform/path_resolver.h"

namespace {

class EventsCommand : public DatatoolDataTest {
protected:
    EventsCommand() : DatatoolDataTest("events") {}
    void TearDown() override {
        SetDataRoot("");
        ClearPathCache();
    }
};

TEST_F(EventsCommand, WritesTheFileBackAndReportsUnknownFunctions) {
    const std::string known = "(actBehId 2)\n(lastBehId 1)\n(events\n\t[\"a\" \"once\"\n\t\t(id 100001)\n\t\t(doOnce 0)\n"
                              "\t\t(actions\n\t\t\t[\"\"\n\t\t\t\t(onInit 1)\n\t\t\t]\n\t\t)\n\t]\n)\n";
    Write("known.events", "(other 1)\n" + known);
    std::string out, err;
    EXPECT_EQ(Run({"check", "data\\known.events"}, out, err), 0) << err;
    // Loading numbers the action that had no id.
    std::string numbered = known;
    numbered.insert(numbered.find("\t\t\t\t(onInit"), "\t\t\t\t(id 1)\n");
    EXPECT_EQ(out, numbered);
    EXPECT_EQ(err, "");

    // Two events with a condition and the same id below 100000 both move above it, the second by
    // a further 100.
    Write("twice.events", "(events [\"a\" (id 5) (func ActorNearPoint)] [\"b\" (id 5) (func ActorNearPoint)])\n");
    EXPECT_EQ(Run({"check", "data\\twice.events"}, out, err), 0) << err;
    EXPECT_NE(out.find("[\"a\"\n\t\t(id 101005)"), std::string::npos) << out;
    EXPECT_NE(out.find("[\"b\"\n\t\t(id 101105)"), std::string::npos) << out;

    Write("unknown.events", "(events [\"gate\" (func Nobody) (actions [\"open\" (func Nothing (in [INT 1]))])])\n");
    EXPECT_EQ(Run({"check", "data\\unknown.events"}, out, err), 1);
    EXPECT_EQ(out, "(actBehId 0)\n(lastBehId 0)\n(events\n\t[\"gate\"\n\t\t(actions\n\t\t\t[\"open\"\n\t\t\t\t(id 1)\n\t\t\t]\n\t\t)\n\t]\n)\n");
    EXPECT_EQ(err, "data\\unknown.events: unknown condition \"Nobody\" in \"gate\"\n"
                   "data\\unknown.events: unknown action \"Nothing\" in \"open\"\n");

    Write("broken.events", "(actBehId)\n");
    EXPECT_EQ(Run({"check", "data\\broken.events"}, out, err), 2);
    EXPECT_NE(err.find("broken.events"), std::string::npos) << err;
    EXPECT_EQ(Run({"check", "data\\missing.events"}, out, err), 2);
    EXPECT_EQ(Run({"data\\known.events"}, out, err), kDatatoolUsageError);
    EXPECT_EQ(Run({"verify", "data\\known.events"}, out, err), kDatatoolUsageError);
}

// The sample files name registered functions of every kind (conditions, a callable event, actions
// of a cutscene), hold a value of every parameter type and camera paths: the tool writes them back
// byte for byte.
TEST_F(EventsCommand, SampleFilesComeBackUnchanged) {
    // campaths.events adds camera paths: a looped one with waits and a next path, and a bare one.
    for (const char* name : {"sample.events", "campaths.events"}) {
        const std::string sample = ReadWholeFile(std::string(VELTOR_TEST_DATA_DIR "/events/") + name);
        ASSERT_FALSE(sample.empty()) << name;
        Write(name, sample);
        std::string out, err;
        EXPECT_EQ(Run({"check", std::string("data\\") + name}, out, err), 0) << err;
        EXPECT_EQ(err, "");
        EXPECT_EQ(out, sample);
    }
}

class FlagsCommand : public DatatoolDataTest {
protected:
    FlagsCommand() : DatatoolDataTest("flags") {}
    void TearDown() override {
        SetDataRoot("");
        ClearPathCache();
    }
};

TEST_F(FlagsCommand, PrintsTheNamesInSetOrder) {
    Write("flags.txt", "(sub x)\nmetGuard \"\xC4rger\" Bridge metGuard\n");
    std::string out, err;
    EXPECT_EQ(Run({"data\\flags.txt"}, out, err), 0) << err;
    EXPECT_EQ(out, "[\"Bridge\", \"metGuard\", \"\xC3\x84rger\"]\n");
    ExpectFailures({{"data\\none.txt", "cannot be read"}});
}

}  // namespace
