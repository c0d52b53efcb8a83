// Reading a window definition: the keys, the hit polygon, fitting the pictures.
#include <algorithm>
#include <cstring>
#include <string>

#include "app/textures/load_pending_textures.h"
#include "foundation/logging/debug_log.h"
#include "foundation/files/file_names.h"
#include "foundation/math/float_to_byte.h"
#include "foundation/formats/parcon.h"
#include "gui/windows/gui_definition_value.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_image_math.h"
#include "gui/places/gui_object.h"
#include "gui/windows/gui_window.h"
#include "screens/windows/gui_screen.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a window definition and the edge words of its margins.
constexpr auto kGuiWindowKeys = MakeKeyTable("GUI window", "gui/*",
    "L",
    "T",
    "R",
    "B",
    "name",
    "screenSize",
    "screenPos",
    "size",
    "field",
    "img",
    "imgBase",
    "renderLevel",
    "onChangeVis",
    "margin",
    "blockByMargin",
    "fontOffset",
    "fontSize",
    "fontColor",
    "fontColorDisable",
    "renderOnSaving",
    "renderOnCutScene",
    "alwaysUpdate",
    "points",
    "alwaysVisible",
    "activeHiTech",
    "clearImgsOnClose",
    "neighbours",
    "disableEdit",
    "objScrCoords",
    "lockDefMemo",
    "cursor",
    "csLock",
    "lockUpdate",
    "lockAi",
    "action",
    "deadBlok");
const KeyTableRegistration kGuiWindowKeysRegistered(kGuiWindowKeys);

}  // namespace

namespace {

// Nonzero counts as true. The fallback handed over is 0, so a key written without its number
// switches the setting off.
bool IsTrue(ParconCursor& c) { return c.NextInt(true, 0) != 0; }

// "L", "T", "R" or "B" (the whole word) as an edge bit; 0 for anything else.
uint32_t EdgeFromLetter(const char* word) {
    // Both margin keys use these bits: marginEdge stores the result as it is, blockByMargin as a
    // byte that IsBlockedByMargin masks with the background's marginMask. A misspelt word gives 0,
    // which blocks nothing.
    if (!word) return 0;
    if (std::strcmp(word, kGuiWindowKeys("L")) == 0) return GUIWindow::kLeftEdge;
    if (std::strcmp(word, kGuiWindowKeys("T")) == 0) return GUIWindow::kTopEdge;
    if (std::strcmp(word, kGuiWindowKeys("R")) == 0) return GUIWindow::kRightEdge;
    if (std::strcmp(word, kGuiWindowKeys("B")) == 0) return GUIWindow::kBottomEdge;
    return 0;
}

}  // namespace

// Reads red, green, blue and alpha as fractions of 1 and packs them with alpha in the top byte: 1
// 0 0 1 becomes 0xFFFF0000. The fallback for a channel is 0, so a colour written with three
// numbers gets alpha 0.
uint32_t ReadGuiColour(ParconCursor& c) {
    uint32_t channels[4] = {};
    for (uint32_t& channel : channels) channel = FloatToByte(c.NextFloat(true, 0.0f) * 255.0f);
    return channels[3] << 24 | channels[0] << 16 | channels[1] << 8 | channels[2];
}

// The window stays as it was when the path is null, the file does not load or it has no root list.
// The parsed tree lives only for this call, so code that reads a key must copy what it wants to
// keep.
bool GUIWindow::LoadFile(const char* path) {
    Parcon parcon;
    if (!path || !parcon.Load(path, false) || !parcon.root) return false;
    // Only a first name: a "name" key in the definition replaces it, so this has to come before
    // Load.
    SetName(FileNameOfPath(path, false).c_str());
    ParconCursor root(parcon.root);
    Load(root);
    return true;
}

// Hands the lists to LoadKeyword in file order and leaves to OnLoaded what needs the whole
// definition. The answer of LoadKeyword is ignored, so an unknown key is passed over silently.
void GUIWindow::Load(ParconCursor& cursor) {
    while (SkipToNextList(cursor)) {
        ParconCursor key(cursor.CurrentList());
        LoadKeyword(key);
    }
    // Scaling divides by the reference screen; a definition without one would make every position
    // infinite.
    if (referenceWidth <= 0 || referenceHeight <= 0) {
        const char* file = cursor.list && cursor.list->sourceFile ? cursor.list->sourceFile : "?";
        debugLog->Printf("GUI: %s: the window has no \"screenSize\"; %d x %d is used\n", file, kDefaultReferenceWidth,
                         kDefaultReferenceHeight);
        referenceWidth = kDefaultReferenceWidth;
        referenceHeight = kDefaultReferenceHeight;
    }
    // Has to follow the fallback above, since FitImages passes the reference size on to the
    // pictures.
    OnLoaded();
}

// Carries out one list: its first word is the key, and the branch for that key reads the remaining
// values in their written order. False means the word is none of these, or that there is no text
// at all. The reader is called c because cursor is a member here, the name of the mouse cursor to
// show over the window.
bool GUIWindow::LoadKeyword(ParconCursor& c) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kGuiWindowKeys("name")) == 0) {
        SetName(c.NextString(true, ""));
    } else if (std::strcmp(key, kGuiWindowKeys("screenSize")) == 0) {
        referenceWidth = c.NextInt(true, 0);
        referenceHeight = c.NextInt(true, 0);
    } else if (std::strcmp(key, kGuiWindowKeys("screenPos")) == 0) {
        int32_t value = 0;
        // A coordinate that cannot be read leaves its field unchanged. The second test also keeps
        // the value read for x from ending up in y.
        if (NextDefinitionInt(c, DefinitionValue::kCoordinate, &value)) x = static_cast<float>(value);
        if (NextDefinitionInt(c, DefinitionValue::kCoordinate, &value)) y = static_cast<float>(value);
    } else if (std::strcmp(key, kGuiWindowKeys("size")) == 0) {
        int32_t value = 0;
        if (NextDefinitionInt(c, DefinitionValue::kSize, &value)) width = static_cast<float>(value);
        if (NextDefinitionInt(c, DefinitionValue::kSize, &value)) height = static_cast<float>(value);
    } else if (std::strcmp(key, kGuiWindowKeys("field")) == 0) {
        CreateWidget(c, nullptr);
    } else if (std::strcmp(key, kGuiWindowKeys("img")) == 0) {
        images.AddImage(c, this);
    } else if (std::strcmp(key, kGuiWindowKeys("imgBase")) == 0) {
        images.AddBaseImage(c, this);
    } else if (std::strcmp(key, kGuiWindowKeys("renderLevel")) == 0) {
        renderLevel = c.NextInt(true, 0);
    } else if (std::strcmp(key, kGuiWindowKeys("onChangeVis")) == 0) {
        onChangeVis.SetName(c.NextString(true, ""));
    } else if (std::strcmp(key, kGuiWindowKeys("margin")) == 0) {
        marginEdge = EdgeFromLetter(c.NextString(true, ""));
        // After an unknown edge word the size is not read, and marginSize keeps its former value.
        if (marginEdge != 0) marginSize = c.NextInt(true, 0);
    } else if (std::strcmp(key, kGuiWindowKeys("blockByMargin")) == 0) {
        blockByMargin = static_cast<uint8_t>(EdgeFromLetter(c.NextString(true, "")));
    } else if (std::strcmp(key, kGuiWindowKeys("fontOffset")) == 0) {
        fontOffset = c.NextFloat(true, 0.0f);
    } else if (std::strcmp(key, kGuiWindowKeys("fontSize")) == 0) {
        fontSize = c.NextFloat(true, 1.0f);
    } else if (std::strcmp(key, kGuiWindowKeys("fontColor")) == 0) {
        fontColor = ReadGuiColour(c);
    } else if (std::strcmp(key, kGuiWindowKeys("fontColorDisable")) == 0) {
        fontColorDisable = ReadGuiColour(c);
    } else if (std::strcmp(key, kGuiWindowKeys("renderOnSaving")) == 0) {
        renderOnSaving = IsTrue(c);
    } else if (std::strcmp(key, kGuiWindowKeys("renderOnCutScene")) == 0) {
        renderOnCutScene = IsTrue(c);
    } else if (std::strcmp(key, kGuiWindowKeys("alwaysUpdate")) == 0) {
        alwaysUpdate = IsTrue(c);
    } else if (std::strcmp(key, kGuiWindowKeys("points")) == 0) {
        // Nameless lists [x y]; anything else between them is skipped.
        while (c.Next()) {
            ParconList* pointList = c.CurrentList();
            if (!pointList) continue;
            ParconCursor point(pointList);
            GUIPoint p;
            p.x = point.NextFloat(true, 0.0f);
            p.y = point.NextFloat(true, 0.0f);
            // Points are relative to the window's position and in reference units. They are
            // appended, so a second "points" list extends the polygon. The raw copy keeps
            // screenPoints equally long until UpdateScreenPoints writes the scaled positions.
            points.push_back(p);
            screenPoints.push_back(p);
        }
    } else if (std::strcmp(key, kGuiWindowKeys("alwaysVisible")) == 0) {
        alwaysVisible = IsTrue(c);
    } else if (std::strcmp(key, kGuiWindowKeys("activeHiTech")) == 0) {
        activeHiTech = IsTrue(c);
    } else if (std::strcmp(key, kGuiWindowKeys("clearImgsOnClose")) == 0) {
        clearImgsOnClose = IsTrue(c);
    } else if (std::strcmp(key, kGuiWindowKeys("neighbours")) == 0) {
        while (c.IsNextString()) {
            const std::string neighbour = c.NextString(true, "");
            // The names stay sorted and unique, as the binary search requires: reading b, a, b
            // leaves a, b.
            const auto at = std::lower_bound(neighbourNames.begin(), neighbourNames.end(), neighbour);
            if (at == neighbourNames.end() || *at != neighbour) neighbourNames.insert(at, neighbour);
        }
    } else if (std::strcmp(key, kGuiWindowKeys("disableEdit")) == 0) {
        disableEdit = IsTrue(c);
    } else if (std::strcmp(key, kGuiWindowKeys("objScrCoords")) == 0) {
        objScrCoords = IsTrue(c);
    } else if (std::strcmp(key, kGuiWindowKeys("lockDefMemo")) == 0) {
        lockDefMemo = c.NextFloat(true, 0.0f);
    } else if (std::strcmp(key, kGuiWindowKeys("cursor")) == 0) {
        cursor = c.NextString(true, "");
    } else if (std::strcmp(key, kGuiWindowKeys("csLock")) == 0) {
        csLock = IsTrue(c);
    } else if (std::strcmp(key, kGuiWindowKeys("lockUpdate")) == 0) {
        lockUpdate = IsTrue(c);
    } else if (std::strcmp(key, kGuiWindowKeys("lockAi")) == 0) {
        lockAi = IsTrue(c);
    } else if (std::strcmp(key, kGuiWindowKeys("action")) == 0) {
        const std::string kind = c.NextString(true, "");
        const std::string screenName = c.NextString(true, "");
        const int32_t flag = c.IsNextString() ? c.NextInt(true, 0) : 0;
        // The first action makes the screen list and later ones share it. When AddScreen returns
        // null, the rest of this action's values stay unread.
        if (!screens) screens = std::make_unique<GUIScreenList>(this);
        if (GUIScreen* screen = screens->AddScreen(kind.c_str(), screenName.c_str(), flag != 0)) screen->Load(c);
    } else if (std::strcmp(key, kGuiWindowKeys("deadBlok")) == 0) {
        deadBlok = IsTrue(c);
    } else {
        return false;
    }
    return true;
}

// The polygon is checked last because ResetPoints needs the final width and height. HitTest
// refuses fewer than three points, so without the replacement such a window could never be hit by
// the mouse.
void GUIWindow::OnLoaded() {
    FitImages();
    LoadPendingTextures();
    if (points.size() < 3) ResetPoints();
}

// Fits the pictures of both widget lists, then the window's own, with the reference size given as
// the screen. SetScreenSize fits them again for the real one.
void GUIWindow::FitImages() {
    for (GUIWidgetList* list : {&widgets, &dynamicWidgets})
        for (GUIObject* widget : list->widgets) widget->FitImages(referenceWidth, referenceHeight);
    for (GUIImage* image : images.images)
        image->SetRect(image->x, image->y, image->width, image->height, referenceWidth, referenceHeight);
}

// The whole window as a polygon, its corners listed around the edge so that the outline does not
// cross itself: 200 by 50 gives (0,0), (0,50), (200,50), (200,0). The screen copy is unscaled
// until the next UpdateScreenPoints.
void GUIWindow::ResetPoints() {
    points = {{0, 0}, {0, height}, {width, height}, {width, 0}};
    screenPoints = points;
}
