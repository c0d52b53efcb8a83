#pragma once
// LABEL_GAME: text widgets whose caption is a value of the running game, read every frame: carried
// potions, gold, enemies left in the location, the program version, a hero or helper statistic
// ("INT", gui_label_stat.h) and a helper's name. The sub-kind word of the definition picks the class.
// The number labels lay their caption out again only when the number changed.
//
// Keys: "helperId" int (helper name: the slot, clamped to 0..1); the label's keys.

#include <cstdint>
#include <memory>
#include <string>

#include "gui/widgets/gui_label.h"

class GUILabelGame : public GUILabel {
public:
    GUILabelGame() { kindBits |= kGuiLabelGameKind; }
};

// A number label: shows 0 at load (no hint looked up) and its value every frame.
class GUILabelNumber : public GUILabelGame {
public:
    void OnLoaded() override;
    void Render() override;
    virtual int32_t Value() const = 0;
};

// Carried items of the MEDKIT type.
class GUILabelMedKit : public GUILabelNumber {
public:
    int32_t Value() const override;
};

// Carried items of the MANAKIT type.
class GUILabelManaKit : public GUILabelNumber {
public:
    int32_t Value() const override;
};

class GUILabelGold : public GUILabelNumber {
public:
    int32_t Value() const override;
};

// Living enemy actors of the location.
class GUIEnemyCountLabel : public GUILabelNumber {
public:
    int32_t Value() const override;
};

// "v1.2", then ".build" when the build or the revision is set, then ".revision" when that is set.
class GUILabelVersion : public GUILabelGame {
public:
    void OnLoaded() override;
};

class GUILabelHelperName : public GUILabelGame {
public:
    bool LoadKeyword(ParconCursor& cursor) override;
    // The name is set anew every frame; none without a hero, helper or localised name.
    void Render() override;

    int32_t helperId = 0;
};

// A new label of the sub-kind word (exact, case-sensitive); null for none and any other word.
std::unique_ptr<GUILabelGame> CreateLabelGame(const char* subKind);

// The version caption; each number is taken as 8 bits.
std::string VersionCaption(uint32_t major, uint32_t minor, uint32_t build, uint32_t revision);

constexpr uint32_t kItemTypeMedKit = 0x20000000u;
constexpr uint32_t kItemTypeManaKit = 0x40000000u;
constexpr uint32_t kEnemySides = 0x0FF00000u;
