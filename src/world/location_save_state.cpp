// The location's list in a saved game: what changes during play, written and applied by tag.

#include "foundation/chunk_reader.h"
#include "foundation/chunk_writer.h"
#include "world/location.h"

void Location::WriteSaveState(ChunkWriter& /*writer*/) {}

void Location::ReadSaveState(ChunkReader& /*reader*/) {}
