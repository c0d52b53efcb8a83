/*
 * Builds an item from definition text formatted in memory: the text is parsed into a node list and
 * read through a cursor by the item's own ReadDefinition, so no definition file is needed.
 */
#pragma once
// A test item whose GUI cell shows a rectangle of one of the demo GUI sheets (data/gui/demo/).

#include <cstdint>
#include <cstdio>
#include <string>

#include "characters/objects/object_side.h"
#include "foundation/formats/parcon.h"
#include "items/item.h"
#include "items/item_types.h"

inline Item* MakeSheetItem(uint32_t typeMask, const char* sheet, int u0, int v0, int u1, int v1, int width, int height) {
    auto* item = new Item;
    item->typeMask = typeMask;
    if (typeMask & kItemWeapon) item->kindMask |= kKindWeaponBit;
    char text[320];
    std::snprintf(text, sizeof text,
                  "guiObject (size %d %d) (img (name face) (alpha 255) (def (screenSize 1024 768) (coords %d %d %d %d)"
                  " (fileName data\\gui\\demo\\%s)))",
                  width, height, u0, v0, u1, v1, sheet);
    std::string tokens;
    size_t position = 0;
    ParconList* list = ParconParseString(true, text, &position, tokens);
    ParconCursor cursor(list);
    item->ReadDefinition(cursor);
    // The list is freed only after ReadDefinition is done, because the cursor walks its nodes.
    ParconFreeNodeList(list);
    return item;
}
