// The game's memos: the location memo follows the current location.
#include "screens/hud/game_memo.h"

#include <cstring>

#include "game/session/game_session.h"
#include "world/location/location.h"
#include "foundation/formats/key_table.h"

namespace {

// The MEMO_GAME kinds.
constexpr auto kMemoGameWords = MakeKeyTable("MEMO_GAME kind", "gui/*",
    "LOC_INFO");
const KeyTableRegistration kMemoGameWordsRegistered(kMemoGameWords);

}  // namespace

// The word must match exactly; a null subKind is caught first because strcmp cannot take it.
std::unique_ptr<GameMemo> CreateMemoGame(const char* subKind) {
    if (subKind && std::strcmp(subKind, kMemoGameWords("LOC_INFO")) == 0) return std::make_unique<LocationInfoMemo>();
    return nullptr;
}

void LocationInfoMemo::Render() {
    if (const Location* location = gameSession.currentLocation) {
        const char* title = location->displayName;
        const char* region = location->regionName;
        const char* land = location->landName;
        // The pointers are compared, not the characters, so drawing the same location again
        // refills nothing.
        if (title != shownTitle || region != shownRegion || land != shownLand) {
            ClearText();
            shownTitle = title;
            shownRegion = region;
            shownLand = land;
            // A location may lack any of the three texts; a null one adds no line.
            for (const char* text : {title, region, land})
                if (text) AddLines(text, 0, true, nullptr, 0.0f);
        }
    } else if (shownTitle || shownRegion || shownLand) {
        // Without a location the old text is cleared once; the null pointers then keep later calls
        // out of this branch.
        ClearText();
        shownTitle = shownRegion = shownLand = nullptr;
    }
    GUIMemo::Render();
}
