// The picture's definition readers.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/logging/debug_log.h"
#include "foundation/math/float_to_byte.h"
#include "foundation/formats/parcon.h"
#include "gui/widgets/gui_image.h"
#include "gui/widgets/gui_image_math.h"
#include "gui/manager/gui_manager.h"
#include "gui/windows/gui_window.h"
#include "platform/path_resolver.h"
#include "foundation/formats/key_table.h"

namespace {

// The keys of a widget's pictures and the words of their alignment.
constexpr auto kGuiImageKeys = MakeKeyTable("GUI image", "gui/*",
    "screenSize",
    "coords",
    "fileName",
    "alpha",
    "size",
    "pos",
    "move",
    "noFilter",
    "forceFilter",
    "name",
    "color",
    "rotateSpeed",
    "def",
    "align",
    "TOP",
    "RIGHT",
    "BOTTOM",
    "margin",
    "marginEdge");
const KeyTableRegistration kGuiImageKeysRegistered(kGuiImageKeys);

}  // namespace

// Shared by all definitions read, so the message below appears once per run and names only the
// first file concerned.
bool partWithoutScreenSizeReported = false;

namespace {

// Looks ahead without moving the cursor, so ReadCoords can stop cleanly after any complete group
// of values.
bool HasNextItem(const ParconCursor& c) { return c.IsNextString() || c.IsNextList(); }

// A colour channel 0..1 as a byte: times 255, clamped, truncated.
uint32_t ChannelByte(float value) { return FloatToByte(value * 255.0f); }

// Coordinates from the items after the cursor's position: none, one corner, two corners, then the
// transposition. The list's name item is never a value.
void ReadCoords(ParconCursor& c, GUIImagePart& part) {
    // Starting from no corners lets this list replace what an earlier "coords" or "screenSize"
    // set. An empty list therefore leaves the part without corners.
    part.corners = 0;
    if (!HasNextItem(c)) return;
    part.x0 = c.NextFloat(true, 0.0f);
    part.y0 = c.NextFloat(true, 0.0f);
    part.corners |= GUIImagePart::kFirstCorner;
    // Two values, as in 0 0, set only the first corner flag; four, as in 0 0 64 32, set both, and
    // a fifth that is not zero marks the part as transposed.
    if (!HasNextItem(c)) return;
    part.x1 = c.NextFloat(true, 0.0f);
    part.y1 = c.NextFloat(true, 0.0f);
    part.corners |= GUIImagePart::kSecondCorner;
    if (!HasNextItem(c)) return;
    part.transposed = c.NextInt(true, 0) != 0;
}

// The sub-lists of a "def" list.
std::unique_ptr<GUIImagePart> ReadPart(ParconCursor& def) {
    auto part = std::make_unique<GUIImagePart>();
    bool sized = false;
    while (def.Next()) {
        ParconList* list = def.CurrentList();
        // Items that are not lists carry no key and are passed over.
        if (!list) continue;
        ParconCursor item(list);
        // A fresh cursor stands on the first item of its list, which is the key; the Next calls
        // below then read the values behind it.
        const char* key = item.CurrentText();
        if (!key) continue;
        if (std::strcmp(key, kGuiImageKeys("screenSize")) == 0) {
            part->screenWidth = item.NextInt(true, 0);
            part->screenHeight = item.NextInt(true, 0);
            // A size alone marks both corners as given, with the coordinates left as they are. A
            // "coords" list that comes later sets the flags anew, so the order of the two lists
            // matters.
            part->corners = GUIImagePart::kFirstCorner | GUIImagePart::kSecondCorner;
            sized = true;
        } else if (std::strcmp(key, kGuiImageKeys("coords")) == 0) {
            ReadCoords(item, *part);
        } else if (std::strcmp(key, kGuiImageKeys("fileName")) == 0) {
            std::string path;
            const char* file = item.NextPath(&path, true, nullptr);
            // The text may lie in the local path buffer, so it is copied into the part before that
            // buffer goes.
            part->file = file ? file : "";
        }
    }
    // What counts is whether the list is present, not its values: an explicit size of 0 0 is not
    // reported, though PartScreenWidth and PartScreenHeight also read 0 as the current screen.
    if (!sized) {
        if (!partWithoutScreenSizeReported) {
            partWithoutScreenSizeReported = true;
            const char* file = def.list ? def.list->sourceFile : nullptr;
            debugLog->Printf("%s: a picture part without \"screenSize\" is shown unscaled on every screen\n",
                             file ? file : "(no file)");
        }
    }
    return part;
}

}  // namespace

void GUIImage::Load(ParconCursor& cursor, GUIWindow* window) {
    while (cursor.Next()) {
        ParconList* list = cursor.CurrentList();
        if (!list) continue;
        ParconCursor item(list);
        // The result is dropped, so a list with an unknown key is skipped and reading goes on.
        LoadKeyword(item, window);
    }
}

// Handles the keys that full and base definitions have in common. False means that the key is not
// one of them and that no value has been consumed, so the caller can still try its own keys.
bool GUIImage::LoadOption(const char* key, ParconCursor& c, GUIWindow* window) {
    if (std::strcmp(key, kGuiImageKeys("alpha")) == 0) {
        // A fade time of 0 goes with the value, as a definition sets a starting state and not a
        // transition.
        SetAlpha(c.NextInt(true, 0), 0.0f);
    } else if (std::strcmp(key, kGuiImageKeys("size")) == 0) {
        // The width is read in a statement of its own because C++ does not fix the order in which
        // arguments are evaluated; two reads inside one call could swap width and height.
        const int32_t w = c.NextInt(true, 0);
        SetSize(w, c.NextInt(true, 0));
    } else if (std::strcmp(key, kGuiImageKeys("pos")) == 0) {
        // Read separately for the same reason as the size, so that x is taken before y.
        const int32_t px = c.NextInt(true, 0);
        SetPosition(px, c.NextInt(true, 0), window);
    } else if (std::strcmp(key, kGuiImageKeys("move")) == 0) {
        moveX = static_cast<float>(c.NextInt(true, 0));
        moveY = static_cast<float>(c.NextInt(true, 0));
    } else if (std::strcmp(key, kGuiImageKeys("noFilter")) == 0) {
        noFilter = c.NextInt(true, 0) != 0;
    } else if (std::strcmp(key, kGuiImageKeys("forceFilter")) == 0) {
        forceFilter = c.NextInt(true, 0) != 0;
    } else {
        return false;
    }
    return true;
}

bool GUIImage::LoadKeyword(ParconCursor& c, GUIWindow* window) {
    const char* key = c.CurrentText();
    // strcmp needs a real string, so a list that does not start with text is turned away here.
    if (!key) return false;
    if (LoadOption(key, c, window)) return true;
    if (std::strcmp(key, kGuiImageKeys("name")) == 0) {
        const char* text = c.NextString(true, "");
        name = text ? text : "";
    } else if (std::strcmp(key, kGuiImageKeys("color")) == 0) {
        // Each channel is read in its own statement to keep the order r, g, b, a.
        const uint32_t r = ChannelByte(c.NextFloat(true, 0.0f));
        const uint32_t g = ChannelByte(c.NextFloat(true, 0.0f));
        const uint32_t b = ChannelByte(c.NextFloat(true, 0.0f));
        // The fourth value may be left out and then counts as 1. The values 1, 0.5 and 0 give
        // 0xFFFF7F00, since 127.5 is cut to 127. QuadColour later ignores this top byte and takes
        // the opacity from alpha.
        const uint32_t a = ChannelByte(c.NextFloat(false, 1.0f));
        colour = a << 24 | r << 16 | g << 8 | b;
    } else if (std::strcmp(key, kGuiImageKeys("rotateSpeed")) == 0) {
        rotateSpeed = c.NextFloat(true, 0.0f);
    } else if (std::strcmp(key, kGuiImageKeys("def")) == 0) {
        // ReadPart goes on with the same cursor, which stands on the "def" key, and so uses up the
        // rest of the list.
        std::unique_ptr<GUIImagePart> part = ReadPart(c);
        AddPart(part.get());
        // Let go only after AddPart has returned, so the part is still freed if adding it throws.
        part.release();
    } else {
        return false;
    }
    return true;
}

// Reads the short form, in which position matters: the name, any option lists, the coordinates,
// then the file. It always adds exactly one part.
void GUIImage::LoadBase(ParconCursor& c, GUIWindow* window) {
    const char* text = c.NextString(true, "");
    name = text ? text : "";
    // Every following named list is taken as an option, the coordinates' list as well when nothing
    // follows it: it is then read again below.
    while (c.IsNextListNamed(nullptr)) {
        // The loop test only peeks; this step moves onto the list it saw.
        c.Next();
        ParconCursor option(c.CurrentList());
        LoadOption(option.CurrentText(), option, window);
    }
    auto part = std::make_unique<GUIImagePart>();
    // The short form has no "screenSize", so the reference size of the window stands in for it.
    // Without a window, the manager's holder window supplies the size.
    const GUIWindow* owner = window ? window : &guiManager.holderWindow;
    part->screenWidth = owner->referenceWidth;
    part->screenHeight = owner->referenceHeight;
    c.Next();
    if (ParconList* coords = c.CurrentList()) {
        ParconCursor item(coords);
        ReadCoords(item, *part);
    }
    // The file may be left out; the part is then added with its file name as constructed.
    if (c.Next()) {
        std::string path;
        const char* file = c.AsPath(&path, nullptr);
        part->file = file ? file : "";
    }
    AddPart(part.get());
    part.release();
}

// Tries the keys of a margin picture first and leaves the rest to GUIImage, so a margin picture
// also accepts every ordinary picture key.
bool GUIMarginImage::LoadKeyword(ParconCursor& c, GUIWindow* window) {
    const char* key = c.CurrentText();
    if (!key) return false;
    if (std::strcmp(key, kGuiImageKeys("align")) == 0) {
        const std::string_view word = c.NextString(true, "");
        // The words are matched without regard to case, unlike the keys, so "top" and "TOP" are
        // the same.
        if (CompareNoCase(word, kGuiImageKeys("TOP")) == 0) {
            align = kTop;
        } else if (CompareNoCase(word, kGuiImageKeys("RIGHT")) == 0) {
            align = kRight;
        } else if (CompareNoCase(word, kGuiImageKeys("BOTTOM")) == 0) {
            align = kBottom;
        } else {
            // Left is the fallback: a missing or unknown word ends up here without a message.
            align = kLeft;
        }
    } else if (std::strcmp(key, kGuiImageKeys("margin")) == 0) {
        // Margins are read as whole numbers and kept as floats for the layout arithmetic.
        margin = static_cast<float>(c.NextInt(true, 0));
    } else if (std::strcmp(key, kGuiImageKeys("marginEdge")) == 0) {
        marginEdge = static_cast<float>(c.NextInt(true, 0));
    } else {
        return GUIImage::LoadKeyword(c, window);
    }
    return true;
}
