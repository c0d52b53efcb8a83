#include "gui/gui_manager_placeholder.h"

GUIManager guiManager;

void GUIManager::Init(int) {
    holderWindow.referenceWidth = 1024;
    holderWindow.referenceHeight = 768;
}
void GUIManager::LoadConfig(const char*) {}
void GUIManager::SetCursor(const char* name, int) { cursor = name ? name : ""; }
void GUIManager::HideCursorImage(const char*) { cursor.clear(); }
void GUIManager::ShowInfoText(const char*, uint32_t, int) {}
