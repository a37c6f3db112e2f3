// The opaque-area crop of an image file, for sprite sheets.
#pragma once

#include <string>

// The opaque area (alpha above 8) of an image file loaded with the image loader; a missing image is a
// failed check and gives 0, 0, 1, 1.
void TgaCrop(const std::string& name, int& x, int& y, int& width, int& height);
