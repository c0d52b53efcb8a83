#pragma once
// Start-up and shutdown of the services. For now: the render device in the requested mode.

struct SDL_Window;

void InitApplication(SDL_Window* window, bool fullScreen);
void ShutdownApplication();
