#pragma once
// MEMO_GAME: memos that fill themselves from the game. The word after the kind picks the class:
// "LOC_INFO" shows the current location's title, region and land, one under the other.

#include <memory>

#include "gui/widgets/gui_memo.h"

class GameMemo : public GUIMemo {
public:
    GameMemo() { kindBits |= kGuiMemoGameKind; }
};

// Refilled only when one of the location's three texts changes.
class LocationInfoMemo : public GameMemo {
public:
    void Render() override;

    const char* shownTitle = nullptr;  // the texts last put in; not owned
    const char* shownRegion = nullptr;
    const char* shownLand = nullptr;
};

// The memo of the sub-kind word; null for any other word or none.
std::unique_ptr<GameMemo> CreateMemoGame(const char* subKind);
