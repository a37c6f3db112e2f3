// The animation manifest: one Lua text listing every animation of the data folder with its frames, atlas
// layout, definition and size, loaded at start-up instead of walking folders.
#pragma once

#include <string>

namespace Manifest {

// Loads "manifest.lua" when it can be opened. Otherwise, when an animation source on disk is newer than the
// marker file "manifest", rebuilds the text from the data folder and runs it. With `prepareData` (the
// "-prepare_data" run that makes the shipped data) frame folders are packed into atlases and the rebuilt
// text is written to "manifest.lua".
void LoadOrBuild(bool prepareData);

// The manifest text of the data folder as the rebuild makes it (exposed for the data build and tests).
std::string Build(bool prepareData);

}  // namespace Manifest

// Width and height from a TGA file's header (two signed 16-bit little-endian values at byte 12, taken as
// absolute values); 0 and 0 when the file cannot be opened or is too short.
void ReadTgaSize(const char* path, int& width, int& height);
