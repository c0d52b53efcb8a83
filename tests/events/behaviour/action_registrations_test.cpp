// The registered conditions and actions: the editor's list order, each function's parameter types
// (files are read by position) and the labels and filters the editor shows.

#include <gtest/gtest.h>

#include <string>

#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"

namespace {
// Named apart: the folder's test files share one translation unit in the unity build.
namespace registrations {

// One letter per parameter type, so that a whole group reads as one line per function.
char TypeLetter(int type) {
    // A type without a letter, such as kParamVector or kParamRgba, becomes a question mark. No
    // expected line holds one, so a parameter of such a type makes the comparison fail visibly.
    switch (type) {
        case kParamInt: return 'I';
        case kParamBool: return 'B';
        case kParamFloat: return 'F';
        case kParamString: return 'S';
        case kParamFileName: return 'N';
        case kParamObject: return 'O';
        case kParamBehaviour: return 'H';
        case kParamCharacter: return 'C';
        case kParamFlag: return 'G';
        case kParamPoint: return 'P';
        default: return '?';
    }
}

// Writes the functions in list order, each as its name, a colon and one letter for each declared
// input: SetFlag, with a flag and a bool, gives SetFlag:GB. A function with outputs gets an extra
// mark, and since no expected line carries it, the comparison also shows that none declares any.
std::string Signatures(const ActionGroup* group) {
    std::string text;
    for (const ActionDescriptor* descriptor : *group) {
        text += descriptor->name + ":";
        for (const ActionParam& param : descriptor->in) text += TypeLetter(param.DeclaredType());
        text += descriptor->out.empty() ? "\n" : " (out)\n";
    }
    return text;
}

// Positions count from 0, and at() throws on a position past the last parameter, so a wrong row in
// the table fails the test instead of reading stray memory. The result refers to the registered
// descriptor itself and is not to be kept once the registry is destroyed.
const ActionParam& Param(const ActionGroup* group, const char* name, size_t index) {
    const ActionDescriptor* descriptor = ActionRegistry::FindDescriptor(group, name);
    EXPECT_NE(descriptor, nullptr) << name;
    return descriptor->in.at(index);
}

}  // namespace registrations

using registrations::Param;
using registrations::Signatures;

// The registry is one global object shared with other tests, so each test here builds it afresh
// and leaves it empty.
class ActionRegistrations : public ::testing::Test {
protected:
    void SetUp() override {
        // Destroying first removes groups left by an earlier user; otherwise the count of exactly
        // two groups could not be relied on.
        actionRegistry.Destroy();
        ActionRegistry::Build();
    }
    void TearDown() override { actionRegistry.Destroy(); }
};

TEST_F(ActionRegistrations, GroupsHoldEveryFunctionInListOrderWithItsParameterTypes) {
    // The size is asserted, not just expected, because the next lines index the vector. The named
    // pointers must be the very groups in the list, conditions first.
    ASSERT_EQ(actionRegistry.groups.size(), 2u);
    EXPECT_EQ(actionRegistry.groups[0], actionRegistry.conditions);
    EXPECT_EQ(actionRegistry.groups[1], actionRegistry.actions);
    // Comparing the group as one string catches a missing, added, renamed or moved function as
    // well as a changed parameter. HeroNearPoint:PISBBBI stands for a point, an int, a string,
    // three bools and an int; changing that order would change what the values in existing files
    // mean.
    EXPECT_EQ(Signatures(actionRegistry.conditions),
              "ActorNearPoint:OPII\n"
              "HeroNearPoint:PISBBBI\n"
              "ActorTypeNearPoint:PICI\n"
              "OnAttackOnActor:OO\n"
              "_OnFalse:B\n"
              "OnLoad:\n"
              "WaitForGlobalFlag:S\n"
              "WaitForParentFlag:S\n"
              "OnCall:\n");
    // Long signatures are easy to misread. SetHealingField follows the 16 letters of
    // SetDamageField and then adds a float, its parameter 16 when counted from 0.
    EXPECT_EQ(Signatures(actionRegistry.actions),
              "SetBehaviour:OH\n"
              "ClearBehaviour:O\n"
              "PlaySound:N\n"
              "StopSound:\n"
              "PlayMusic:N\n"
              "StopMusic:\n"
              "RunFx:PFNSF\n"
              "StopFx:S\n"
              "SetDayTime:SF\n"
              "ShowText:SI\n"
              "WaitForText:S\n"
              "PlayCamAnim:SI\n"
              "WaitForCamAnim:S\n"
              "SetFlag:GB\n"
              "SetGlobalFlag:SB\n"
              "WaitForFlag:GB\n"
              "SetTrn:N\n"
              "AutoSave:\n"
              "EndGame:\n"
              "CallEvent:I\n"
              "PathControl:SB\n"
              "PlayModelAnim:SSFFII\n"
              "MoveTrnObject:SPFII\n"
              "SetDamageField:PPFFFNFSIFFBNFFI\n"
              "StopDamageField:S\n"
              "SetHealingField:PPFFFNFSIFFBNFFIF\n"
              "StopHealingField:S\n"
              "Explode:PFFFNIF\n"
              "SetThunderGenerator:PPFIFFNSIIFF\n"
              "StopThunderGenerator:S\n"
              "SetMissileGenerator:PPFFFFFNSIFFFIF\n"
              "StopMissileGenerator:S\n"
              "PlayStaticSound:S\n"
              "StopStaticSound:S\n"
              "StopEventCall:I\n"
              "SetEventBox:SIS\n"
              "SetGateway:SNSB\n"
              "SetPortal:SNSB\n"
              "SetPortalBlock:B\n"
              "GlobalAi:B\n"
              "SetDialogToldBy:IS\n"
              "DemonFree:I\n"
              "SetHpLimit:IFI\n"
              "ClearHpLimit:I\n"
              "ShowMap:SF\n"
              "ShowInfo:S\n"
              "RemoveItem:ISBB\n"
              "SlideShow:N\n");
    // The lower-case name still finds OnCall, because the lookup ignores case.
    EXPECT_EQ(ActionRegistry::FindDescriptor(actionRegistry.conditions, "oncall")->callback, nullptr)
        << "a callable event is never tested";
}

TEST_F(ActionRegistrations, LabelsAndFiltersAreTheEditorsTexts) {
    const ActionGroup* conditions = actionRegistry.conditions;
    const ActionGroup* actions = actionRegistry.actions;
    // A row names a parameter by group, function and position from 0. SetDamageField with 12 is
    // the second N in PPFFFNFSIFFBNFFI, which is why its filter lists wave files and not effect
    // files.
    struct Case {
        const ActionGroup* group;
        const char* name;
        size_t index;
        const char* label;
        const char* filter;  // null: none
    };
    // Labels are compared byte for byte, so uneven spaces and commas belong to the expected text.
    // The escapes C5 and 9B are the two UTF-8 bytes of one Polish letter. The l after them is no
    // hex digit and ends the escape; a letter from a to f there would be swallowed by it.
    const Case cases[] = {
        {conditions, "ActorNearPoint", 3, "Cylinder height (0 = default <50>)", nullptr},
        {conditions, "HeroNearPoint", 2, "...with item (name)", nullptr},
        {conditions, "OnAttackOnActor", 1, "Aggressor Id (0=ANY, -1=HERO)", nullptr},
        {actions, "SetBehaviour", 0, "Owner Id  (or -1=from_event; -2=hero; <-2 = GLOBAL)", nullptr},
        {actions, "ClearBehaviour", 0, "Owner Id  (or -1=from_event; -2=hero; <-2 = GLOBAL)", nullptr},
        {actions, "PlayMusic", 0, "Music file name", "Ogg files (*.ogg)|*.ogg"},
        {actions, "SlideShow", 0, "SlideShow file", "Text files|*.txt"},
        {actions, "RunFx", 1, "time (0 = czas domy\xC5\x9Blny efektu)", nullptr},
        {actions, "RunFx", 2, "File name",
         "Fx files|*.tube;*.rect;*.gen;*.part;*.bunch;*.fx;*.cont;*.light;*.flash;*.rgen;*.cont"},
        {actions, "SetGateway", 1, "Trn name", "Trn files|*.trn"},
        {actions, "SetDamageField", 5, "File name", "Fx files|*.tube;*.rect;*.gen;*.part;*.bunch;*.fx;*.cont;*.rgen"},
        {actions, "SetDamageField", 12, "Sound file name", "Wave files (*.wav)|*.wav"},
        {actions, "SetHealingField", 4, "hp(%)", nullptr},
        {actions, "SetHealingField", 5, "File name", "Fx files|*.tube;*.rect;*.gen;*.part;*.bunch;*.fx;*.cont"},
        {actions, "SetHealingField", 16, "belief(%)", nullptr},
        {actions, "Explode", 6, "Effect time (0 = czas domy\xC5\x9Blny efektu)", nullptr},
        {actions, "SetThunderGenerator", 6, "File name", "Fx thunder files|*shot2"},
        {actions, "SetThunderGenerator", 8, "Type (0=ALL, 1=ENEMY ,2=GOOD)", nullptr},
        {actions, "SetMissileGenerator", 9, "Type (0 = ALL, 1,ENEMY ,2 = GOOD)", nullptr},
        {actions, "SetMissileGenerator", 13, "target Id (-1=from Event,-2=HERO,-3=by Type)", nullptr},
        {actions, "RemoveItem", 0, "Object Id (-1=from Event, -2=HERO)", nullptr},
    };
    for (const Case& c : cases) {
        const ActionParam& param = Param(c.group, c.name, c.index);
        EXPECT_STREQ(param.Label(), c.label) << c.name << " " << c.index;
        // An expected null means that the parameter has no filter at all. An empty filter would be
        // a different result and would fail here.
        if (c.filter) EXPECT_STREQ(param.Filter(), c.filter) << c.name << " " << c.index;
        else EXPECT_EQ(param.Filter(), nullptr) << c.name << " " << c.index;
    }
}

}  // namespace
