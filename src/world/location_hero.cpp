// The hero link, the portal fade, cutscenes and the camera's hold on the hero.

#include "world/location.h"

#include "models/game_object.h"

void Location::SetHero(GameObject* actor) { SetHero(actor ? actor->id : 0); }

bool Location::IsHeroFadeIdle(GameObject* actor) const { return actor && heroFadeTimer == 0.0f; }

bool Location::StartHeroFade(GameObject* /*actor*/, bool /*fadeOut*/) { return false; }

int32_t Location::ForwardToHero(int32_t, int32_t, int32_t) { return 0; }

int32_t Location::HeroItemValue(int32_t) { return 0; }

void Location::OnCutsceneStart() {}

void Location::OnCutsceneEnd() {}

bool Location::FocusCameraOnObject(int32_t, const char*, float) { return false; }

void Location::UpdateCameraClearance() {}
