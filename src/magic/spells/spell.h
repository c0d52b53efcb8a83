#pragma once
// One castable magic as an actor, a weapon or a magic item holds it: every holder has its own Spell,
// loaded from a definition file or cloned from a loaded one, carrying its own level. The definition
// gives the names and texts, icons, form, school, target kind, costs and requirements as
// level-scaled values, the visual effects a cast starts, the indicator textures and the MagicEffect.
//
// Definition keys, each a list at the top level, acting in file order:
//   (type FORM [KIND] (kind keys)...)   FORM "SPELL", "SCROLL" or "DEMON"; KIND a CreateMagicEffect
//                                       word (without one the form word is tried as the kind)
//   (img (name on|off|scroll) ...)      an icon; (imgBase ...) the "on" icon in the base syntax
//   (name WORD)  (require ENEMY|FRIEND|ITEM|PATH_POINT|ENEMY_OR_POINT)  (range N)  (maxLevel N)
//   (requireKnow ...) (requireMana ...) (requireBelief ...) (fxScale ...) (pathLen ...)  level-scaled
//   (requireKnowScroll N)  (magic_energy FIRE|WATER|ETHER)
//   (fxOwner ...) (fxObject ...) (fxPos ...) (fxFirePos ...) (fxBonusFire ...) (fxBonusWater ...)
//   (fxBonusEther ...) (fxFireTrail ...) (fxSkill ...)   effect attachment lists
//   (layerOwner NAME) (layerObject NAME)                   model effect definitions by name
//   (pathTxr ...) (indicatorXZTxr ...) (indicatorYTxr ...) texture sequences (texture_sequence.h)

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/containers/weak_ref.h"
#include "foundation/formats/key_table.h"
#include "foundation/math/vector.h"
#include "fx/core/fx_attachment.h"
#include "magic/spells/level_scaled_value.h"
#include "magic/spells/magic_effect.h"
#include "magic/spells/texture_sequence.h"

class Actor;
class ChunkReader;
class ChunkWriter;
class GameObject;
class GUIImage;
class GUIMagic;
class GUIMemo;
class GUIWindow;
class Item;
class Location;
class ModelEffectDefinition;
class NavigationMap;
struct Chunk;

// Spell::form.
enum : uint8_t { kSpellForm = 1, kScrollForm = 2, kDemonForm = 3 };
// Spell::school.
enum : uint8_t { kSchoolFire = 1, kSchoolWater = 2, kSchoolEther = 4 };
// Spell::targetKind; 0 tests no target. The path kind has no key word: only kinds set it.
enum : uint8_t {
    kTargetEnemy = 0x01, kTargetFriend = 0x02, kTargetItem = 0x04, kTargetPathPoint = 0x08, kTargetPath = 0x10,
    kTargetEnemyOrPoint = 0x20
};
// Why the last CanAfford failed.
enum : uint8_t { kCastAffordable = 0, kCastNoMana = 1, kCastNoBelief = 2 };

// The nine effect lists, in the order the kinds and casting index them.
enum SpellEffectList : int {
    kFxOwner, kFxObject, kFxPos, kFxFirePos, kFxBonusFire, kFxBonusWater, kFxBonusEther, kFxFireTrail, kFxSkill,
    kSpellEffectListCount
};

// The magic schools, as spells, weapons, skills and resistances name them.
inline constexpr auto kMagicSchools = MakeKeyTable("magic school",
    "*.spell *.skill *.weapon *.actor *.hero *.helper *.demon", "FIRE", "WATER", "ETHER");

// "FIRE" 1, "WATER" 2, "ETHER" 4, anything else 0 (letter case counts).
uint8_t MagicSchoolFromName(const char* word);

// Why the last CanAfford answered false (kCastNoMana, kCastNoBelief); read by the hero's casting code.
extern uint8_t lastCastFailure;

class Spell : public Referable {
public:
    Spell();
    Spell(const Spell&) = delete;
    Spell& operator=(const Spell&) = delete;
    // Destroy: a magic window that lists the spell rebuilds its lists and hides; everything owned goes.
    virtual ~Spell();

    // --- Virtual operations ---
    // One key list (the cursor on its key word); true for a key of the definition.
    virtual bool ReadKey(ParconCursor& keyList);
    // Whether the target kind accepts what is given (spell_cast.cpp). point is the caller's aimed
    // point and may be overwritten (with the second point, or the target's hit point); outTarget and outPath get what
    // the cast works on; tooFar (when given, and with a range above 0) whether it is out of reach.
    // The level 0 is the spell's own.
    virtual bool CheckTarget(Actor* caster, GameObject* target, const Vec3* point1, const Vec3* point2,
                             const SpellPath* path, Vec3& point, GameObject*& outTarget,
                             const SpellPath*& outPath, int level, bool* tooFar);
    // False when the caster cannot pay the level's cost (lastCastFailure tells which); a weapon's own
    // spell costs nothing.
    virtual bool CanAfford(Actor* caster, int level);

    // --- Casting (spell_cast.cpp) ---
    // Casts from the caster at the target, the points or along the path (each may be none) at the
    // level (0: the spell's own); whether the effect accepted. A cast that needs the casting animation
    // stays pending until ContinueCast.
    bool Cast(Actor* caster, GameObject* target, const Vec3* point1, const Vec3* point2, const SpellPath* path,
              int32_t level);
    // Lets the effect act on the pending target, point or path (the casting animation's event); an
    // unaffordable cost or a vanished target drops the pending cast.
    bool ContinueCast(Actor* caster);
    // The cast's visual effects on the caster, the target, the point and the weapon.
    void StartCastFx(Actor* caster, GameObject* target, const Vec3* point);
    void CancelPendingCast();
    // The pending path's quads found in the map; none without a pending path, or when the map lacks
    // one of them.
    std::unique_ptr<SpellPath> PendingQuads(const NavigationMap* map) const;
    // "file", then the pending cast and the levels; nothing without a file name.
    void WriteSave(ChunkWriter& writer) const;
    // A spell loaded from the saved list's first text (a safe game path only) with its pending cast;
    // none when it cannot be loaded. The path is restored only with a navigation map.
    static Spell* RestoreFromSave(Chunk* list, const NavigationMap* map);
    void ReadSave(ChunkReader& reader, const NavigationMap* map);

    // --- Target indicator (spell_indicator.cpp) ---
    // The longest route to search for a path spell at the level given (the hero's control asks at 0,
    // the base length); 0 for a spell not aimed along a path, which draws no indicator.
    int32_t IndicatorValue(int32_t level);
    // Once per frame while the route is shown: path holds the route's node positions, start and end
    // the hero's place and the aimed point; flag is not read. A ribbon along the route, or a ground
    // decal and an upright quad at its far end when the spell has their textures. Fewer than two
    // nodes draw nothing.
    void DrawIndicator(const std::vector<Vec3>& path, const Vec3& start, const Vec3& end, int flag,
                       Location* location);
    // The animated ribbon through the control points.
    void DrawPathRibbon(std::vector<Vec3> points);
    // Two crossed quads of half width from `from` to `to` around the axis; a segment of no length
    // draws nothing.
    static void DrawRibbonSegment(const Vec3& from, const Vec3& to, const Vec3& axis, uint32_t colour,
                                  float halfWidth, float offset);
    void DrawGroundDecal(const Vec3& point, Location* location);
    void DrawUprightQuad(const Vec3& point);
    // The ribbon's texture runs along it: the offset grows by 2 per second, shared by every spell.
    static float ribbonTextureOffset;

    // --- Loading and copying ---
    // A loaded spell, or none when the file cannot be read. A known key without its value raises the
    // reader's error naming the file and line.
    static Spell* CreateFromFile(const char* path);
    bool LoadFile(const char* path);
    // ReadKey on each further non-empty list after the cursor.
    void ReadKeys(ParconCursor& cursor);
    void SetName(const char* text);
    Spell* Clone() const;
    void CopyFrom(const Spell& other);

    // --- Icons ---
    void UpdateIcon();
    void DrawIcon();
    // Every icon at (x, y): the bottom-left corner in the magic window's reference units; each
    // keeps its own size.
    void PlaceIcons(float x, float y);
    void SetIconsScreenSize(int32_t screenWidth, int32_t screenHeight, GUIWindow* parent);

    // --- Levels, costs and modifiers ---
    bool CheckKnowledge(Actor* actor, int level);
    // An item magic modifier: "MANA", "FXSC", "BOOK", "SCRO", "MAX_" are the spell's own; others go
    // to the effect. The tag's four bytes in memory are its characters.
    void SetParameter(uint32_t tag, const LevelScaledValue* value);
    // Applies the linked item magic entry; without one and with lookUp, links the entry of the
    // spell's name first.
    void LinkItemMagic(bool lookUp);
    void SetFixedDamage(float first, float second);

    // --- Descriptions (spell_description.cpp) ---
    // The name line: as a book or scroll when such an item carries the spell; none without a text.
    // A composed line is written into buffer.
    const char* Description(std::string& buffer) const;
    // The school word and the kind-of-magic word; none when neither exists.
    const char* SchoolText(std::string& buffer) const;
    // A tooltip number at the level: kind 1 the mana cost (none for a scroll), others the effect's.
    float ParameterAt(int kind, int atLevel) const;
    void DescribeParameters(GUIMemo* memo, int atLevel) const;
    // The lines of one property bit (0x01 name, 0x04 level and numbers, 0x10 requirement); false for
    // a bit that has none. Requirements are judged at atLevel, numbers shown at shownAt.
    bool DescribeProperty(GUIMemo* memo, uint32_t bit, int atLevel, int shownAt) const;
    // Each bit 0x0001 .. 0x1000 of the mask in rising order, shown levelDifference above the spell's.
    void DescribeProperties(GUIMemo* memo, uint32_t mask, int levelDifference) const;

    uint8_t form = 0;
    uint8_t spellCode[4] = {};
    uint8_t school = 0;
    GUIImage* currentIcon = nullptr;  // iconOn, or iconOff while the effect cannot cast
    std::unique_ptr<GUIImage> iconOn, iconOff, iconScroll;
    std::string fileName;
    std::string name;                        // empty: none
    const char* displayName = nullptr;       // "magic.NAME", not owned
    const char* magicOfText = nullptr;       // "magicof.NAME"
    const char* descriptionText = nullptr;   // "magicDescr.NAME"
    uint8_t repeatFlag = 0;
    uint8_t targetKind = 0;
    float range = 250.0f;  // 0 or less: unlimited
    LevelScaledValue requireKnow;
    int16_t scrollKnowledge = 0;
    LevelScaledValue requireMana;
    LevelScaledValue requireBelief;
    LevelScaledValue fxScale;
    FxAttachmentList effectLists[kSpellEffectListCount];
    ModelEffectDefinition* layerOwner = nullptr;   // not owned
    ModelEffectDefinition* layerObject = nullptr;
    std::unique_ptr<MagicEffect> effect;
    // Linked to the item magic table's row of its name, which is looked up at each use: a second
    // "spells" key replaces the table, and a row kept from the first would be freed.
    bool itemMagicLinked = false;
    Item* ownerItem = nullptr;            // the magic item carrying the spell; not owned
    GUIMagic* window = nullptr;           // the magic book listing it; not owned
    int32_t pendingTargetId = -1;
    Vec3 pendingPoint = {0.0f, 0.0f, 0.0f};  // every save writes it, pending cast or not
    // None, or the path of a pending path cast: its quads by their packed ids, found again in the
    // caster's navigation map when the cast goes on. Kept as quads, a gateway's unload or a rebuild
    // of the map (Shift+G) would leave them freed for the cast and for a save.
    std::optional<std::vector<int32_t>> pendingPath;
    int8_t level = 1;
    int8_t maxLevel = 10;
    int8_t castLevel = 1;
    int8_t shownLevel = 0;
    LevelScaledValue pathLen;
    TextureSequence pathTextures, indicatorXZTextures, indicatorYTextures;

private:
    // The holder of the carrying item pays, or else the caster.
    void ChargeCost(Actor* caster);
    // Stores an icon under its name; an image of another name is dropped.
    void KeepIcon(std::unique_ptr<GUIImage> image, bool asOnIcon);
};
