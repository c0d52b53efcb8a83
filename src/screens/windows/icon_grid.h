#pragma once
// The icon grid the skill window and the magic book share: up to three groups of icons, each under
// an optional caption, laid out in centred rows; the window takes the size of its content and is
// centred on its reference screen. Also the hit test of an icon under the mouse and the additive
// highlight of an icon.
//
// Keys (the owner window passes them on): "rowSize" int (at most this many icons in a row; values
// of 0 or less, and 128 or more, which the byte keeps as negative, give 1); "labelSpace" float;
// "groupsSpace" float; the cell size and the cell gap as two floats under the names the owner gives.

#include <cstdint>
#include <functional>

class GUIImage;
class GUILabel;
class GUIWindow;
class ParconCursor;

class IconGrid {
public:
    static constexpr int kGroups = 3;
    // Places icon `index` of display group `group` with its bottom-left corner at (x, y): reference
    // units of the window, y down from its top.
    using PlaceFunction = std::function<void(int group, int index, float x, float y)>;

    // One of the keys above (the cursor on the key word); false for another key.
    bool LoadKeyword(ParconCursor& cursor, const char* sizeKey, const char* spaceKey);
    // A new caption for the display group, loaded from the rest of the entry into the window; an
    // earlier caption of that group is removed from the window and deleted.
    void LoadLabel(GUIWindow& window, int group, ParconCursor& cursor);
    // The settings and a copy of each of the source's captions, added to the window.
    void CopyFrom(GUIWindow& window, const IconGrid& source);
    // The captions are the window's widgets: it deletes them; the grid only forgets them.
    void ForgetLabels();

    // The row length in use: rowSize, or 1 where rowSize is 0 or negative.
    int32_t RowLength() const { return rowSize > 0 ? rowSize : 1; }

    // Lays out the groups of counts[group] icons: rows, captions, the window's size, position and
    // hit polygon, then scales the window to its current screen. False (nothing changed) when every
    // group is empty.
    bool Layout(GUIWindow& window, const int32_t counts[kGroups], const PlaceFunction& place);
    // groupScreenRect from groupRect at the window's current scale.
    void UpdateScreenRects(const GUIWindow& window);
    // The icon under the mouse (pixels, y down): true with its group and index in the group.
    bool FindAt(const GUIWindow& window, int32_t mouseX, int32_t mouseY, int& group, int& index) const;

    // Fills the icon's screen rectangle with the colour (ARGB), added to what is drawn.
    static void Highlight(GUIImage* icon, uint32_t colour);

    int8_t rowSize = 10;
    GUILabel* labels[kGroups] = {};  // owned by the window's widget list
    float cellSize[2] = {0, 0};      // width, height in reference units
    float cellSpace[2] = {0, 0};     // gap after each cell across and down
    float labelSpace = 0;
    float groupsSpace = 0;
    int32_t rowCount[kGroups] = {};
    int32_t fullRowLength[kGroups] = {};
    int32_t lastRowLength[kGroups] = {};
    // left, top, right, bottom: left and right across the reference screen, top and bottom inside
    // the window (down from its top).
    int32_t groupRect[kGroups][4] = {};
    int32_t groupScreenRect[kGroups][4] = {};  // pixels, y down
};
