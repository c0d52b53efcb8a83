// Every events, behaviour, dialogue and item file of the demo under data/ loads as the game loads it,
// without a warning and without anything its reader passes over: a misspelt action, condition or
// behaviour command, a dialogue block for a dialogue that has no text, or a key a reader warns about
// would otherwise leave the demo short of what its designer wrote, and nobody would see it.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/camera/camera.h"
#include "characters/ai/behaviour_command.h"
#include "characters/objects/dynamic_object.h"
#include "events/behaviour/action_param.h"
#include "events/behaviour/action_registry.h"
#include "events/behaviour/behaviour_element.h"
#include "events/behaviour/behaviour_manager.h"
#include "events/dialogue/dialogue.h"
#include "events/dialogue/flag_set.h"
#include "events/dialogue/notes_manager.h"
#include "events/dialogue/quest_log.h"
#include "datatool_run.h"
#include "foundation/logging/exception.h"
#include "foundation/math/fast_math.h"
#include "foundation/files/file_stream.h"
#include "foundation/images/image_desc.h"
#include "foundation/images/image_files.h"
#include "foundation/formats/parcon.h"
#include "fx/core/effect_library.h"
#include "models/effects/model_effect_library.h"
#include "gui/places/gui_object.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_image_list.h"
#include "gui/windows/gui_window.h"
#include "game_options.h"
#include "items/item.h"
#include "items/item_generator.h"
#include "items/item_magic_table.h"
#include "items/magic_item.h"
#include "items/magic_item_stacks.h"
#include "items/random_drops.h"
#include "items/weapon.h"
#include "magic/spells/spell.h"
#include "screens/random_item_def_list.h"
#include "gui/widgets/gui_memo.h"
#include "foundation/text/localisation.h"
#include "foundation/text/text_helpers.h"
#include "items/item_types.h"
#include "level/dynamic_object_factory.h"
#include "level/dynamic_object_manager.h"
#include "magic/missiles/missile.h"
#include "models/nodes/model_node.h"
#include "models/skeletal/skeletal_model_instance.h"
#include "models/skeletal/skeletal_model_manager.h"
#include "null_render_scope.h"
#include "platform/path_resolver.h"
#include "screens/screen_classes.h"
#include "screens/widgets/gui_dynamic.h"
#include "support/log_capture.h"
#include "support/scoped_value.h"

namespace {

// The game path of a file below the repository's top folder (data\items\a.item).
std::string GamePath(const std::filesystem::path& file, const std::filesystem::path& root) {
    std::string path = std::filesystem::relative(file, root).generic_string();
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// What an events file's elements name that the registry or the behaviour reader does not know.
void CollectUnknown(const BehaviourElement& element, std::string& problems, int& lists) {
    const std::string where = " in \"" + (element.name ? *element.name : std::string()) + "\"\n";
    if (!element.unknownFunction.empty()) problems += "unknown function \"" + element.unknownFunction + "\"" + where;
    for (const ActionParam& param : element.in) {
        const BehaviourCommandList* list = param.BehaviourValue();
        if (!list) continue;
        ++lists;
        for (const BehaviourCommand& command : list->commands)
            if (command.Code() == 0) problems += "unknown behaviour command \"" + command.name + "\"" + where;
    }
    if (element.kind != BehaviourElement::kEvent) return;
    const auto& event = static_cast<const BehaviourEvent&>(element);
    for (const BehaviourAction* action : event.actions) CollectUnknown(*action, problems, lists);
    for (const BehaviourEvent* child : event.events) CollectUnknown(*child, problems, lists);
}

// The demo data as the game reads it: its root, the object kinds, the Null device, a model manager
// and the configuration's item tables.
class DemoDataFilesTest : public testing::Test {
protected:
    void SetUp() override {
        root = ProjectRoot();
        ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(root) / "data" / "levels" / "demo" / "demo.events"))
            << "the demo location is made by the build's demo_location target";
        previousRoot = DataRoot();
        SetDataRoot(root);
        ClearPathCache();
        InitMathTables();
        RegisterCharacterKinds();
        RegisterItemKinds();
        RegisterMagicKinds();
        if (actionRegistry.groups.empty()) ActionRegistry::Build();
        render = std::make_unique<NullRenderScope>();
        modelsInUse.emplace(skeletalModelManager, &models);
        globalFlags.Destroy();
        GameOptions options;
        options.config = "data\\config\\config.txt";
        std::string error;
        LogCapture log;
        ASSERT_TRUE(ApplyGameOptions(options, error)) << error;
        EXPECT_EQ(LogCapture::Text(), "") << "the configuration's item tables and price rules";
        // The model effects every object may wear, which start-up loads before any object.
        modelEffectLibrary.LoadList("data\\models\\layers\\layers.txt");
        EXPECT_EQ(LogCapture::Text(), "") << "the model effects' library";
    }
    void TearDown() override {
        if (!render) return;
        // Item tables and prototypes hold pictures of this test's device: they go before it.
        ItemGenerator::Clear();
        ItemMagicTable::Clear();
        ResetGameOptions();
        PrototypeCache::ClearAll();
        effectLibrary.Clear();
        modelEffectLibrary.Clear();
        globalFlags.Destroy();
        modelsInUse.reset();
        render.reset();
        SetDataRoot(previousRoot);
        ClearPathCache();
    }

    // The game paths of the files below the folder (relative to the top, "data/...") whose names end
    // with one of the endings, sorted.
    std::vector<std::string> Files(const std::string& folder, const std::vector<std::string>& endings) const {
        std::vector<std::string> found;
        const std::filesystem::path top(root);
        for (const auto& entry : std::filesystem::recursive_directory_iterator(top / folder)) {
            if (!entry.is_regular_file()) continue;
            const std::string name = entry.path().filename().string();
            for (const std::string& ending : endings)
                if (name.size() >= ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                    found.push_back(GamePath(entry.path(), top));
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::string root, previousRoot;
    std::unique_ptr<NullRenderScope> render;
    SkeletalModelManager models;
    std::optional<ScopedValue<SkeletalModelManager*>> modelsInUse;
};

// An events file: the registry knows every condition and action, and the behaviour reader every
// command of the lists the actions hand to the actors (counted into lists).
std::string ReadEvents(const std::string& path, int* lists) {
    Camera camera;
    BehaviourManager manager;
    manager.pathCamera = &camera;
    Parcon parcon;
    if (!parcon.Load(path.c_str(), false) || !parcon.root) return "cannot be read\n";
    ParconCursor top(parcon.root);
    manager.Load(top);
    std::string problems;
    for (const BehaviourEvent* event : manager.events) CollectUnknown(*event, problems, *lists);
    return problems;
}

std::string LoadEvents(const std::string& path) {
    int lists = 0;
    return ReadEvents(path, &lists);
}

// A dialogue text file.
std::string LoadDialogueTexts(const std::string& path) {
    NotesManager notes;
    return notes.LoadNotes(path.c_str()) ? "" : "cannot be read\n";
}

// A dialogue definition file, after the dialogue texts of its folder: each dialogue it defines has
// a text (a misspelt name would make an empty dialogue that never shows).
std::string LoadDialogueDefinitions(const std::string& path) {
    NotesManager notes;
    std::string folder = path.substr(0, path.rfind('\\') + 1);
    std::string hostFolder = DataRoot() + "/" + folder;
    std::replace(hostFolder.begin(), hostFolder.end(), '\\', '/');
    std::vector<std::string> texts;
    for (const auto& entry : std::filesystem::directory_iterator(hostFolder))
        if (entry.path().extension() == ".txt") texts.push_back(folder + entry.path().filename().string());
    std::sort(texts.begin(), texts.end());
    for (const std::string& text : texts)
        if (!notes.LoadNotes(text.c_str())) return "the texts " + text + " cannot be read\n";
    if (!notes.LoadDialogues(path.c_str())) return "cannot be read\n";
    std::string problems;
    for (const Dialogue* dialogue : notes.general)
        if (dialogue->entries.empty()) problems += "dialogue \"" + dialogue->name + "\" has no text\n";
    return problems;
}

std::string LoadQuests(const std::string& path) {
    QuestLog log;
    const bool read = log.LoadFile(path.c_str());
    log.Destroy();
    return read ? "" : "cannot be read\n";
}

std::string LoadItemTable(const std::string& path) {
    return ItemGenerator::LoadTable(path.c_str()) ? "" : "cannot be read\n";
}

std::string LoadAffixes(const std::string& path) {
    return ItemGenerator::LoadAffixes(path.c_str()) ? "" : "cannot be read\n";
}

std::string LoadMagicTable(const std::string& path) {
    return ItemMagicTable::Load(path.c_str()) ? "" : "cannot be read\n";
}

// An item definition, made as the game makes one from its file.
std::string LoadItem(const std::string& path) {
    std::unique_ptr<DynamicObject> object(DynamicObjectManager::CreateByName(path.c_str(), 1, nullptr));
    return dynamic_cast<Item*>(object.get()) ? "" : "gives no item\n";
}

// A missile definition, read as a weapon or a spell reads its missile.
std::string LoadMissile(const std::string& path) {
    std::unique_ptr<DynamicObject> object(DynamicObjectManager::CreateByName(path.c_str(), 0, "MISSILE"));
    return AsMissile(object.get()) ? "" : "gives no missile\n";
}

TEST_F(DemoDataFilesTest, EachEventsBehaviourDialogueAndItemFileLoadsWithoutWarning) {
    const struct {
        const char* what;
        const char* folder;
        std::vector<std::string> endings;
        std::string (*load)(const std::string& path);  // what is wrong; empty when nothing
    } kinds[] = {
        {"events and their behaviour lists", "data", {".events"}, LoadEvents},
        {"dialogue texts", "data/config/dialogs", {".txt"}, LoadDialogueTexts},
        {"dialogue definitions", "data/config/dialogs", {".def"}, LoadDialogueDefinitions},
        {"quests", "data/config", {"quests.txt"}, LoadQuests},
        {"the item table", "data/items", {"items.txt"}, LoadItemTable},
        {"affixes", "data/items", {"affixes.txt"}, LoadAffixes},
        {"item magic", "data/items", {"magic.txt"}, LoadMagicTable},
        {"items", "data", {".item", ".weapon", ".magicitem"}, LoadItem},
        {"missiles", "data", {".missile"}, LoadMissile},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        const std::vector<std::string> files = Files(kind.folder, kind.endings);
        EXPECT_FALSE(files.empty()) << "the demo has such files";
        for (const std::string& path : files) {
            LogCapture log;
            std::string problems;
            try {
                problems = kind.load(path);
            } catch (const Exception& e) {
                problems = std::string(e.text) + "\n";
            }
            EXPECT_EQ(problems + LogCapture::Text(), "") << path;
        }
    }
}

// Every item of the demo can lie on the ground (dropped, sold back, left by the dead), and there it
// is seen and clicked only through its model: each names a model that loads.
TEST_F(DemoDataFilesTest, EachItemLiesWithAModelThatLoads) {
    const std::vector<std::string> files = Files("data", {".item", ".weapon", ".magicitem"});
    ASSERT_FALSE(files.empty());
    for (const std::string& path : files) {
        LogCapture log;
        std::unique_ptr<DynamicObject> object(DynamicObjectManager::CreateByName(path.c_str(), 1, nullptr));
        ASSERT_NE(dynamic_cast<Item*>(object.get()), nullptr) << path;
        EXPECT_TRUE(object->model && object->model->instance && object->model->instance->skeletalModel)
            << path << " lies on the ground unseen: " << LogCapture::Text();
    }
}

// The corners of the object's model box in the world, placed at the origin.
struct WorldBox {
    Vec3 lo, hi;
};
WorldBox PlacedBox(DynamicObject& object) {
    object.PlaceAt(nullptr, nullptr, Vec3{0, 0, 0});
    Vec3 min, max;
    Mat34 matrix;
    object.GetBoundingBox(min, max, matrix);
    WorldBox box = {{1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}};
    for (int corner = 0; corner < 8; ++corner) {
        Vec3 p = {corner & 1 ? max.x : min.x, corner & 2 ? max.y : min.y, corner & 4 ? max.z : min.z};
        matrix.Transform(&p);
        box.lo = {std::min(box.lo.x, p.x), std::min(box.lo.y, p.y), std::min(box.lo.z, p.z)};
        box.hi = {std::max(box.hi.x, p.x), std::max(box.hi.y, p.y), std::max(box.hi.z, p.z)};
    }
    return box;
}

// The demo's standing objects stand on the ground at a believable size beside the worm figures
// (about thirty units long): a model made at a holder's scale would lie hundreds of units long.
TEST_F(DemoDataFilesTest, EachStandingObjectHasABelievableSize) {
    const struct {
        const char* path;
        float leastHeight, mostHeight, mostWidth;
    } cases[] = {
        {"data\\dynamic\\torch.dynamic", 25, 40, 8},
        {"data\\objects\\barrel.todestroy", 10, 20, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LogCapture log;
        std::unique_ptr<DynamicObject> object(DynamicObjectManager::CreateByName(c.path, 0, nullptr));
        ASSERT_TRUE(object && object->model && object->model->instance) << LogCapture::Text();
        const WorldBox box = PlacedBox(*object);
        EXPECT_NEAR(box.lo.y, 0, 0.5f) << "stands on the ground";
        EXPECT_GE(box.hi.y - box.lo.y, c.leastHeight);
        EXPECT_LE(box.hi.y - box.lo.y, c.mostHeight);
        EXPECT_LE(std::max(box.hi.x - box.lo.x, box.hi.z - box.lo.z), c.mostWidth);
    }
    // Every other placed kind of the demo, too, stays within a few figures' size.
    for (const std::string& path : Files("data", {".dynamic", ".todestroy", ".actor", ".helper", ".demon"})) {
        LogCapture log;
        std::unique_ptr<DynamicObject> object(DynamicObjectManager::CreateByName(path.c_str(), 0, nullptr));
        ASSERT_TRUE(object && object->model && object->model->instance) << path << ": " << LogCapture::Text();
        const WorldBox box = PlacedBox(*object);
        EXPECT_LE(std::max({box.hi.x - box.lo.x, box.hi.y - box.lo.y, box.hi.z - box.lo.z}), 60) << path;
    }
}

// The torch burns at its head: the bone its effects name stands at the top of the post.
TEST_F(DemoDataFilesTest, TheTorchBurnsAtTheTopOfItsPost) {
    LogCapture log;
    std::unique_ptr<DynamicObject> torch(
        DynamicObjectManager::CreateByName("data\\dynamic\\torch.dynamic", 0, nullptr));
    ASSERT_TRUE(torch && torch->model && torch->model->instance) << LogCapture::Text();
    const WorldBox box = PlacedBox(*torch);
    CalBone* flame = torch->model->instance->FindBone("torch_1");
    ASSERT_NE(flame, nullptr) << "torch.dynamic binds its fire to torch_1";
    Mat34 at = *torch->GetWorldMatrix();
    torch->model->GetBoneWorldMatrix(at, flame);
    const float height = box.hi.y - box.lo.y;
    EXPECT_GT(at.pos.y, box.lo.y + 0.7f * height);
    EXPECT_LT(at.pos.y, box.hi.y);
    EXPECT_NEAR(at.pos.x, 0, 1);
    EXPECT_NEAR(at.pos.z, 0, 1);
}

// The mean colour and the count of the opaque pixels of a rectangle of a TGA picture.
struct PictureColour {
    int opaque = 0;
    int red = 0, green = 0, blue = 0;
};
PictureColour MeanColour(const std::string& file, int x0, int y0, int x1, int y1) {
    PictureColour colour;
    FileStream stream;
    if (stream.Open(file.c_str(), 'r') != 0) return colour;
    ImageDesc image;
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(ReadTga(stream, image, nullptr), 0)));
    stream.Close();
    if (bytes.empty() || stream.Open(file.c_str(), 'r') != 0) return colour;
    if (ReadTga(stream, image, bytes.data()) <= 0 || image.format.BytesPerPixel() != 4) return colour;
    long long r = 0, g = 0, b = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, image.height); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, image.width); ++x) {
            uint32_t c;
            std::memcpy(&c, image.levels[0].data + static_cast<size_t>(y) * image.levels[0].pitch + x * 4, 4);
            if ((c >> 24) < 128) continue;
            ++colour.opaque;
            r += (c >> 16) & 0xFF, g += (c >> 8) & 0xFF, b += c & 0xFF;
        }
    if (colour.opaque > 0)
        colour = {colour.opaque, static_cast<int>(r / colour.opaque), static_cast<int>(g / colour.opaque),
                  static_cast<int>(b / colour.opaque)};
    return colour;
}

// The picture sheet a picture's part is cut from, as a path below the data root.
std::string SheetFile(const std::string& root, const GUIImagePart& part) {
    std::string file = root + "/" + part.file + ".tga";
    std::replace(file.begin(), file.end(), '\\', '/');
    return file;
}

// The picture an item shows in the inventory: the region of the picture sheet its "face" names, and
// the mean colour there; none (with a failure) when the item or its picture does not load.
struct ItemFace {
    std::string file;
    std::array<float, 4> place = {};
    PictureColour colour;
};
std::optional<ItemFace> ReadItemFace(const std::string& root, const std::string& path) {
    LogCapture log;
    std::unique_ptr<DynamicObject> object(DynamicObjectManager::CreateByName(path.c_str(), 0, nullptr));
    auto* item = dynamic_cast<Item*>(object.get());
    if (!item || !item->guiObject) {
        ADD_FAILURE() << path << " loads no item with a picture: " << LogCapture::Text();
        return std::nullopt;
    }
    GUIImage* picture = item->guiObject->images.Find("face");
    if (!picture || picture->parts.count == 0) {
        ADD_FAILURE() << path << " has no face picture";
        return std::nullopt;
    }
    const GUIImagePart& part = *picture->parts[0];
    ItemFace face;
    face.file = SheetFile(root, part);
    face.place = {part.x0, part.y0, part.x1, part.y1};
    face.colour = MeanColour(face.file, static_cast<int>(part.x0), static_cast<int>(part.y0), static_cast<int>(part.x1),
                             static_cast<int>(part.y1));
    return face;
}

// A carried item shows its own picture in the inventory: the part of the demo's picture sheet its
// cell names is drawn, and in the item's colours (the ring once showed the life kit's red flask).
TEST_F(DemoDataFilesTest, EachKitAndTheRingShowTheirOwnPictureInTheInventory) {
    const struct {
        const char* path;
        bool (*looks)(const PictureColour& c);
        const char* what;
    } cases[] = {
        {"data\\items\\medkit.item", [](const PictureColour& c) { return c.red > c.green + 60 && c.red > c.blue + 60; },
         "red"},
        {"data\\items\\manakit.item",
         [](const PictureColour& c) { return c.blue > c.red + 60 && c.blue > c.green + 60; }, "blue"},
        {"data\\items\\ring.item",
         [](const PictureColour& c) { return c.red > c.green + 40 && c.green > c.blue + 30 && c.green > 90; },
         "copper"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<ItemFace> face = ReadItemFace(root, c.path);
        if (!face) continue;
        const PictureColour& colour = face->colour;
        EXPECT_GE(colour.opaque, 400) << face->file << " shows little or nothing there";
        EXPECT_TRUE(c.looks(colour)) << "not " << c.what << ": mean colour " << colour.red << " " << colour.green << " "
                                     << colour.blue;
    }
}

// Each demo weapon shows a picture of its own in the shop and the inventory: the bow, the pistol
// and the staff once all showed the sword.
TEST_F(DemoDataFilesTest, EachWeaponShowsItsOwnPicture) {
    std::vector<std::array<float, 4>> places;
    for (const char* name : {"sword", "bow", "pistol", "staff"}) {
        SCOPED_TRACE(name);
        const std::optional<ItemFace> face =
            ReadItemFace(root, std::string("data\\items\\weapons\\") + name + ".weapon");
        if (!face) continue;
        EXPECT_GE(face->colour.opaque, 200) << face->file << " shows little or nothing there";
        EXPECT_EQ(std::find(places.begin(), places.end(), face->place), places.end())
            << "shares another weapon's picture";
        places.push_back(face->place);
    }
}

// The HUD's pictures: an opaque backing panel across the whole strip, so the world does not show
// through it; the helper button's four health rings in their own colours with room in the middle
// for the guardian's own face (not a hero's); the portal button with pictures of its own, not the
// compass's.
TEST_F(DemoDataFilesTest, TheHudHasAnOpaquePanelHealthRingsAroundTheGuardianAndAPortalOfItsOwn) {
    RegisterGameScreenClasses();
    GUIWindow hud;
    LogCapture log;
    ASSERT_TRUE(hud.LoadFile("data\\gui\\hud.txt")) << LogCapture::Text();
    const auto colourOf = [&](const GUIImage& image, float inset) {
        const GUIImagePart& part = *image.parts[0];
        const float w = part.x1 - part.x0, h = part.y1 - part.y0;
        return MeanColour(SheetFile(root, part), static_cast<int>(part.x0 + w * inset), static_cast<int>(part.y0 + h * inset),
                          static_cast<int>(part.x1 - w * inset), static_cast<int>(part.y1 - h * inset));
    };

    const GUIImage* back = hud.images.Find("back");
    ASSERT_TRUE(back && back->parts.count > 0) << "the HUD has no backing panel";
    EXPECT_EQ(back->x, 0.0f);
    EXPECT_EQ(back->width, hud.width);
    EXPECT_EQ(back->height, hud.height);
    const GUIImagePart& panel = *back->parts[0];
    const long panelArea = std::lround(panel.x1 - panel.x0) * std::lround(panel.y1 - panel.y0);
    EXPECT_EQ(colourOf(*back, 0.0f).opaque, panelArea) << "the HUD's panel lets the world through";
    EXPECT_EQ(back->alpha, 255);

    GUIObject* helper = hud.FindWidget("helper0", 0);
    ASSERT_NE(helper, nullptr);
    const struct {
        const char* picture;
        bool (*looks)(const PictureColour& c);
        const char* what;
    } rings[] = {
        {"much", [](const PictureColour& c) { return c.green > c.red + 60 && c.green > c.blue + 60; }, "green"},
        {"mid", [](const PictureColour& c) { return c.red > c.blue + 80 && c.green > c.blue + 80; }, "yellow"},
        {"low", [](const PictureColour& c) { return c.red > c.green + 80 && c.red > c.blue + 80; }, "red"},
        {"off", [](const PictureColour& c) { return std::max({c.red, c.green, c.blue}) - std::min({c.red, c.green, c.blue}) < 20; },
         "grey"},
    };
    const GUIImage* face = helper->images.Find("face_on");
    ASSERT_TRUE(face && face->parts.count > 0);
    EXPECT_EQ(face->parts[0]->file.find("face_velt"), std::string::npos) << "the guardian shows the hero's face";
    // The face fits inside the ring: the ring leaves the middle (its inner 60 %) free.
    EXPECT_LE(face->width, helper->width * 0.7f);
    EXPECT_LE(face->height, helper->height * 0.7f);
    for (const auto& ring : rings) {
        SCOPED_TRACE(ring.picture);
        const GUIImage* image = helper->images.Find(ring.picture);
        ASSERT_TRUE(image && image->parts.count > 0);
        const PictureColour whole = colourOf(*image, 0.0f);
        EXPECT_GE(whole.opaque, 400) << "the ring shows little or nothing";
        EXPECT_TRUE(ring.looks(whole)) << "not " << ring.what << ": mean colour " << whole.red << " " << whole.green << " "
                                       << whole.blue;
        EXPECT_EQ(colourOf(*image, 0.3f).opaque, 0) << "the ring covers the middle, where the face goes";
    }

    GUIObject* portal = hud.FindWidget("portal", 0);
    GUIObject* compass = hud.FindWidget("compass", 0);
    ASSERT_TRUE(portal && compass);
    for (const char* name : {"on", "off", "on_over", "off_over"}) {
        SCOPED_TRACE(name);
        const GUIImage* image = portal->images.Find(name);
        ASSERT_TRUE(image && image->parts.count > 0);
        EXPECT_GE(colourOf(*image, 0.0f).opaque, 400);
        for (const GUIImage* needle : compass->images.images) {
            const GUIImagePart& a = *image->parts[0];
            const GUIImagePart& b = *needle->parts[0];
            EXPECT_FALSE(a.file == b.file && a.x0 == b.x0 && a.y0 == b.y0) << "the portal shows the compass's picture";
        }
    }
}

// The demo's events hand behaviour lists to its people: the reader above has lists to check.
TEST_F(DemoDataFilesTest, TheDemoEventsHoldBehaviourLists) {
    int lists = 0;
    EXPECT_EQ(ReadEvents("data\\levels\\demo\\demo.events", &lists), "");
    EXPECT_GT(lists, 0);
}

// The demo's item table and what draws from it, as the game reads them with its texts.
class DemoItemTableTest : public DemoDataFilesTest {
protected:
    void SetUp() override {
        DemoDataFilesTest::SetUp();
        if (HasFatalFailure()) return;
        GameOptions options;
        options.config = "data\\config\\config.txt";
        options.lang = ".";  // the strings of data\local, read before the tables that keep their texts
        std::string error;
        LogCapture log;
        ASSERT_TRUE(ApplyGameOptions(options, error)) << error;
        ASSERT_FALSE(ItemGenerator::Instance().baseRecords.empty()) << "the item table did not load";
        ItemGenerator::ResetCounts();
    }
    void TearDown() override {
        ItemGenerator::ResetCounts();
        localStrings.Clear();
        DemoDataFilesTest::TearDown();
    }
};

// Every record of the item table makes an item of its record when a drop or a shop draws it: a
// definition file that loads, a model to lie on the ground with, a name, and (but for gold, which
// goes to the purse) a picture of its own with which a hero carries it. A record whose file is
// missing made nothing where a draw landed on it.
TEST_F(DemoItemTableTest, EveryRecordOfTheItemTableMakesAnItemAHeroCanCarry) {
    const std::vector<ItemBaseRecord*>& records = ItemGenerator::Instance().baseRecords;
    EXPECT_EQ(records.size(), 34u) << "2 gold, 2 kits, 14 weapons, 8 armour, 5 rings and 3 magic items";
    std::vector<std::pair<std::string, ItemFace>> pictures;
    for (ItemBaseRecord* record : records) {
        SCOPED_TRACE(record->path);
        LogCapture log;
        std::unique_ptr<DynamicObject> object(DynamicObjectManager::CreateByName(record->path.c_str(), 1, nullptr));
        auto* item = dynamic_cast<Item*>(object.get());
        ASSERT_NE(item, nullptr) << "the record makes no item: " << LogCapture::Text();
        EXPECT_EQ(item->baseRecord, record) << "the item does not find its record";
        EXPECT_TRUE(item->GenerateProperties(3, -1, 0, 0, 0.0f, 100.0f));
        EXPECT_TRUE(item->model && item->model->instance && item->model->instance->skeletalModel)
            << "lies on the ground unseen";
        if (auto* magic = dynamic_cast<MagicItem*>(item)) {
            EXPECT_NE(magic->spell, nullptr) << "a magic item without its spell";
        } else {
            EXPECT_NE(localStrings.Get(("obj." + item->definitionName).c_str()), nullptr)
                << "no name text obj." << item->definitionName;
        }
        EXPECT_EQ(LogCapture::Text(), "");
        if (item->typeMask & kItemGold) continue;
        const std::optional<ItemFace> face = ReadItemFace(root, record->path);
        if (!face) continue;
        EXPECT_GE(face->colour.opaque, 200) << face->file << " shows little or nothing there";
        for (const auto& [other, picture] : pictures)
            EXPECT_FALSE(picture.file == face->file && picture.place == face->place) << "shows the picture of " << other;
        pictures.emplace_back(record->path, *face);
    }
}

// The constant properties the table gives stand on items a player meets: the ember blade, made once
// a game, with its fixed life, fire damage, chance to hit and damage and a fireball bonus; the gold
// ring with two or three properties, magic among them and life or mana.
TEST_F(DemoItemTableTest, TheUniqueBladeAndTheGoldRingCarryTheTablesConstantProperties) {
    LogCapture log;
    std::unique_ptr<DynamicObject> blade(
        DynamicObjectManager::CreateByName("data\\items\\weapons\\ember_blade.weapon", 1, nullptr));
    Weapon* weapon = AsWeapon(blade.get());
    ASSERT_NE(weapon, nullptr) << LogCapture::Text();
    ASSERT_TRUE(weapon->baseRecord && weapon->baseRecord->unique);
    ASSERT_TRUE(weapon->GenerateProperties(7, 100, 0, 0, 0.0f, 100.0f));
    EXPECT_NE(weapon->properties[kAttrLife], 0);
    EXPECT_NE(weapon->properties[kAttrAddDamageFire], 0);
    EXPECT_EQ(weapon->properties[kAttrChanceToHit], 10);
    EXPECT_EQ(weapon->properties[kAttrDamage], 25);
    const int32_t fire = weapon->BonusPercent(MakeTag4("FIR"));
    EXPECT_GE(fire, 5);
    EXPECT_LE(fire, 10);
    EXPECT_EQ(weapon->nameOverride, "") << "a unique item keeps its own name";

    for (int roll = 0; roll < 20; ++roll) {
        std::unique_ptr<DynamicObject> made(DynamicObjectManager::CreateByName("data\\items\\gold_ring.item", 1, nullptr));
        auto* ring = dynamic_cast<Item*>(made.get());
        ASSERT_NE(ring, nullptr);
        ASSERT_TRUE(ring->GenerateProperties(3, -1, 0, 0, 0.0f, 100.0f));
        int set = 0;
        for (int16_t value : ring->properties) set += value != 0;
        EXPECT_GE(set, 2) << "roll " << roll;
        EXPECT_NE(ring->properties[kAttrMagic], 0) << "roll " << roll;
        EXPECT_TRUE(ring->properties[kAttrLife] != 0 || ring->properties[kAttrMana] != 0) << "roll " << roll;
    }
}

// Every draw of a destroyed object's drop class and of the trader's stock makes an item, at the
// first and the last level, and together they reach every record of the table: none is an item no
// player meets.
TEST_F(DemoItemTableTest, EveryDrawOfADropClassOrTheShopMakesAnItemAndEveryRecordIsReached) {
    struct Source {
        std::string what;
        RandomItemDef definition;
        bool location;
    };
    std::vector<Source> sources;
    const RandomItemDef* classes = ItemGenerator::DropClassTable();
    for (int c = 1; c < kDropClassCount; ++c) sources.push_back({"drop class " + std::to_string(c), classes[c], true});
    Parcon shopFile;
    ASSERT_TRUE(shopFile.Load("data\\gui\\shop.GUIShop", false) && shopFile.root);
    RandomItemDefList stock;
    for (int32_t i = 1; i < shopFile.root->count; ++i) {
        ParconList* list = (*shopFile.root)[i].AsList();
        if (!list || !list->Name() || std::strcmp(list->Name(), "items") != 0) continue;
        ParconCursor cursor(list);
        stock.Parse(cursor);
    }
    ASSERT_GE(stock.Count(), 6) << "the shop's stock list";
    for (int32_t i = 0; i < stock.Count(); ++i)
        sources.push_back({"the shop's line " + std::to_string(i), *stock.definitions[static_cast<size_t>(i)], false});

    std::set<const ItemBaseRecord*> reached;
    for (Source& source : sources) {
        for (float level : {1.0f, 40.0f}) {
            SCOPED_TRACE(source.what + " at level " + std::to_string(static_cast<int>(level)));
            RandomItemDef every;
            every.CopyFrom(source.definition);
            every.chance = 100;
            every.countLow = every.countHigh = 12;
            every.itemProb = 100;
            every.medKitProb0 = every.medKitProb1 = every.manaKitProb0 = every.manaKitProb1 = 0;
            DropPool pool;
            ItemGenerator::PreparePool(&pool, every, level, true, source.location);
            ASSERT_FALSE(pool.candidates.empty()) << "the draws find no kind of item";
            for (const DropPool::Candidate& candidate : pool.candidates) reached.insert(candidate.record);
            std::vector<Item*> made;
            LogCapture log;
            EXPECT_EQ(ItemGenerator::GenerateDrop(&made, &pool, source.location ? 1 : 0, -1), 12)
                << "draws were lost: " << LogCapture::Text();
            for (Item* item : made) {
                EXPECT_NE(item->baseRecord, nullptr) << item->definitionName;
                delete item;
            }
        }
    }
    for (const ItemBaseRecord* record : ItemGenerator::Instance().baseRecords)
        EXPECT_EQ(reached.count(record), 1u) << record->path << " is drawn by no drop and no shop";
}

// A weapon's spell bonus strengthens the demo spell of its code: each code the table's records name
// is a row of the item magic table with a bonus text, and that row's spell has the very code (the
// bonus is found by comparing it with the spell's code). The staff's "Fireball +3%" line.
TEST_F(DemoItemTableTest, EachSpellBonusNamesTheCodeOfADemoSpell) {
    int bonuses = 0;
    for (const ItemBaseRecord* record : ItemGenerator::Instance().baseRecords) {
        for (const auto& entry : record->spellBonuses) {
            const std::string code(reinterpret_cast<const char*>(&entry->code), strnlen(reinterpret_cast<const char*>(&entry->code), 4));
            SCOPED_TRACE(record->path + " " + code);
            ++bonuses;
            const ItemMagicEntry* magic = ItemMagicTable::FindByCode(entry->code);
            ASSERT_NE(magic, nullptr) << "the code names no magic of the item magic table";
            EXPECT_TRUE(magic->magicBonusText.has_value()) << "no text magicbonus." << magic->name;
            LogCapture log;
            std::unique_ptr<Spell> spell(Spell::CreateFromFile(("data\\magic\\spell_" + magic->name + ".spell").c_str()));
            ASSERT_NE(spell, nullptr) << "no demo spell " << magic->name << ": " << LogCapture::Text();
            EXPECT_EQ(SpellCodeValue(*spell) & 0xFFFFFFu, entry->code & 0xFFFFFFu) << "the spell's code differs";
        }
    }
    EXPECT_GE(bonuses, 5);

    LogCapture log;
    std::unique_ptr<DynamicObject> made(DynamicObjectManager::CreateByName("data\\items\\weapons\\staff.weapon", 1, nullptr));
    Weapon* staff = AsWeapon(made.get());
    ASSERT_NE(staff, nullptr);
    std::unique_ptr<Spell> fireball(Spell::CreateFromFile("data\\magic\\spell_fireball.spell"));
    ASSERT_NE(fireball, nullptr);
    staff->bonuses[0] = (3u << 24) | MakeTag4("FIR");
    EXPECT_EQ(staff->BonusPercent(SpellCodeValue(*fireball)), 3);
    GUIMemo memo;
    staff->DescribeBonuses(&memo, 0xFFFFFFFFu);
    ASSERT_EQ(memo.keptTexts.size(), 1u);
    EXPECT_EQ(memo.keptTexts[0].text, "Fireball +3%%");
}

}  // namespace
