#pragma once
// Writes an image as a TGA file without ever leaving a half-written file behind: the picture goes to
// a temporary file beside the target, which then replaces it.

struct ImageDesc;

// fileName is a game path (or an absolute host path). False when the file could not be written; the
// old file then stays as it was.
bool WriteTgaFile(const char* fileName, const ImageDesc& image);
