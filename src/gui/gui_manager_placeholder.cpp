#include "gui/gui_manager_placeholder.h"

uint8_t guiFilterState = 0;
GUIManager guiManager;

void GUIManager::Init(int) {}
void GUIManager::LoadConfig(const char*) {}
void GUIManager::SetCursor(const char* name, int) { cursor = name ? name : ""; }
void GUIManager::HideCursorImage(const char*) { cursor.clear(); }
void GUIManager::ShowInfoText(const char*, uint32_t, int) {}
