#include "game/game_session_placeholder.h"

#include "app/key_bindings.h"
#include "app/texture_library.h"
#include "characters/dynamic_object_placeholder.h"
#include "foundation/parcon.h"
#include "world/location_placeholder.h"

#include <string_view>

GameSession gameSession;

void GameSession::Init() {
    Parcon parcon;
    if (!parcon.Load("data\\config\\config.txt", false) || !parcon.root) return;
    ParconCursor cursor(parcon.root);
    while (cursor.NextList()) {
        ParconList* list = cursor.CurrentList();
        const char* name = list->Name();
        if (!name || std::string_view(name) != "shortCutKeys") continue;
        ParconCursor keys(list);
        keyBindings.Read(keys);
    }
}

void GameSession::Shutdown() {
    currentLocation = nullptr;
    textureLibrary.Clear();
    textureLibrary2.Clear();
}

DynamicObject* GameSession::GetHero() const {
    return currentLocation ? dynamic_cast<DynamicObject*>(currentLocation->hero) : nullptr;
}
