#pragma once
// Kind bits of the widget classes. Each class ORs its own bit into the bits its base set, so a class
// test is a test of one bit (a MEMO is a BUTTON too), never a comparison of the whole value.

#include <cstdint>

constexpr uint32_t kGuiLabelKind = 0x1;
constexpr uint32_t kGuiButtonKind = 0x2;
constexpr uint32_t kGuiButtonExKind = 0x4;
constexpr uint32_t kGuiMemoKind = 0x8;
constexpr uint32_t kGuiEditKind = 0x10;
constexpr uint32_t kGuiPlaceKind = 0x20;
constexpr uint32_t kGuiPlaceMirrorKind = 0x40;
constexpr uint32_t kGuiButtonDropDownKind = 0x80;
constexpr uint32_t kGuiSlideBarKind = 0x100;
constexpr uint32_t kGuiDynamicKind = 0x400;
constexpr uint32_t kGuiScrollBarKind = 0x800;
constexpr uint32_t kGuiScrollBarElementKind = 0x1000;
constexpr uint32_t kGuiScrollableKind = 0x2000;
constexpr uint32_t kGuiTabButtonKind = 0x4000;
constexpr uint32_t kGuiTabControlKind = 0x8000;
constexpr uint32_t kGuiListKind = 0x10000;
constexpr uint32_t kGuiListTagKind = 0x20000;
constexpr uint32_t kGuiButtonSoundKind = 0x400000;
constexpr uint32_t kGuiButtonGameKind = 0x800000;
constexpr uint32_t kGuiLabelGameKind = 0x1000000;
constexpr uint32_t kGuiMemoGameKind = 0x2000000;
constexpr uint32_t kGuiMapKind = 0x4000000;
constexpr uint32_t kGuiCompasKind = 0x8000000;

// Kind bits of the window classes, cumulative in the same way.
constexpr uint32_t kGuiWindowKind = 0x1;
constexpr uint32_t kEquipmentWindowKind = 0x2;
constexpr uint32_t kHeroEquipmentKind = 0x4;
constexpr uint32_t kGuiItemCombKind = 0x10;
constexpr uint32_t kGuiShopKind = 0x20;
constexpr uint32_t kGuiSizeableKind = 0x40;
constexpr uint32_t kItemTradeDialogKind = 0x80;
constexpr uint32_t kItemBuyDialogKind = 0x100;
constexpr uint32_t kItemRepairDialogKind = 0x1000;
constexpr uint32_t kItemReserveDialogKind = 0x4000;
constexpr uint32_t kTextWindowKind = 0x8000;
constexpr uint32_t kMenuPageWindowKind = 0x40000;
