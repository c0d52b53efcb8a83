#pragma once
// Writes an image as a TGA file without ever leaving a half-written file behind: the picture goes to
// a temporary file beside the target, which then replaces it.

struct ImageDesc;

// fileName is a game path (or an absolute host path). False when the file could not be written; the
// old file then stays as it was.
bool WriteTgaFile(const char* fileName, const ImageDesc& image);

// The picture of a save or of a location, written anew; when it cannot be written (or there is no
// image to write), the old picture of that name is removed, while a FileSet is open when the set is
// committed: beside the newer save or location it would show an older scene. False when no new
// picture was written.
bool ReplaceOrRemovePicture(const char* fileName, const ImageDesc* image);
