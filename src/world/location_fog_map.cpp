// The fog of war over the location's map picture: one alpha texel per terrain cell.

#include "foundation/chunk_reader.h"
#include "foundation/chunk_writer.h"
#include "world/location.h"

bool Location::LoadFogMap(const char* /*pictureName*/) { return false; }

bool Location::CreateFogSurface() { return false; }

void Location::ReleaseFogMap() {}

void Location::ReleaseSecondMapTexture() {}

void Location::Reveal(float /*x*/, float /*z*/, int /*radius*/) {}

void Location::RevealAroundHero() {}

void Location::RevealAroundObject(const GameObject* /*object*/, float /*radius*/) {}

bool Location::RevealAroundNamed(const char* /*name*/, float /*radius*/) { return false; }

void Location::WriteFogState(ChunkWriter& /*writer*/, const char* /*tag*/) {}

void Location::ReadFogState(ChunkReader& /*reader*/) {}

void Location::StashFog() {}

void Location::RestoreFog() {}
