// Level thumbnails ("-shots"): every level of the list photographed in screen-sized tiles with only the
// solid geometry drawn, the tiles brightened, shrunk and joined in memory, fitted within 256 x 256 with a
// see-through mask from the collision lines, and written as levels/<name>.tga for the minimap.
//
// The build makes them (the levelshots target, cmake/level_shots.cmake): after staging it runs the program with
// -shots under the dummy drivers and packs the pictures into the set; the step is redone when the set, this code or
// space/flow/game_app.cpp (the option) changes. A -shots run takes a fixed random seed, so every run writes the same
// pictures (the ctest data.level_shots_reproducible photographs one level twice and compares).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/imagelib/image_lib.h"
#include "space/foundation/math_helpers.h"

class CBoard;
namespace Kit {
class Graphics;
class Image;
}

namespace LevelShot {

// Tweak LevelShotMaximize: brightness-dilation passes over every tile.
extern int gLevelShotMaximize;
void RegisterTweaks();

// Screen size of one tile (pixels = world units at the game's zoom), the shrink factor of a tile and the
// largest side of a thumbnail (pixels).
constexpr int kTileWidth = 800;
constexpr int kTileHeight = 600;
constexpr int kShrink = 8;
constexpr int kThumbnailSide = 256;
// Brightness (R x 19595 + G x 38469 + B x 7471) from which a pixel counts as geometry, and its alpha.
constexpr uint32_t kBrightThreshold = 0x50000;
constexpr uint32_t kBrightAlpha = 178;

// The tiles over the shot bounds: cols x rows tiles of 800 x 600, the last column and row cut to what the
// bounds need, rounded up to a multiple of 8 pixels.
struct SShotGrid {
    BBox Bounds;
    int Width = 0;
    int Height = 0;
    int Cols = 0;
    int Rows = 0;
    int LastColWidth = 0;
    int LastRowHeight = 0;
};
// The minimap's transform: map pixel = (world - Origin) x Scale, y counted from the bottom.
struct SMapTransform {
    Vector2 Origin;
    float Scale = 0.0f;
};

// The collision bounds grown by 128 units on each side, low edges rounded up and high edges down.
BBox GetShotBounds();
SShotGrid GetShotGrid(const BBox& bounds);
// Origin = the shot bounds' minimum, scale = 256 / their larger side. A null target is a failed check.
void GetMapTransform(SMapTransform* target);

// Pixel steps of a tile, on 0xAARRGGBB pictures.
uint32_t Brightness(uint32_t argb);
// Each pass replaces every pixel by the brightest of its 3 x 3 neighbourhood (opaque black when none is
// brighter than 0).
void Dilate(ImageLib::Image& image, int passes);
// Each 8 x 8 block becomes one opaque pixel, the average of each channel (sum / 64).
std::unique_ptr<ImageLib::Image> Shrink(const ImageLib::Image& image);
// The tiles in row order joined cols x rows without gaps; column widths from the first row, row heights
// from the first column.
std::unique_ptr<ImageLib::Image> JoinTiles(const std::vector<std::unique_ptr<ImageLib::Image>>& tiles, int cols,
                                           int rows);
// Scaled, larger or smaller, so that the larger side is `side` pixels with the aspect kept; every output
// pixel is the area-weighted average of the source pixels it covers.
std::unique_ptr<ImageLib::Image> FitWithin(const ImageLib::Image& image, int side);
// The see-through mask of a thumbnail: the inside of the closed collision lines (even-odd), widened,
// made solid and smoothed; one byte per pixel, rows top to bottom.
std::vector<uint8_t> MakeMask(int width, int height, const SMapTransform& transform);
void WidenMask(std::vector<uint8_t>& mask, int width, int height);
// Alpha 178 on pixels of geometry brightness, half the mask byte elsewhere.
void ApplyMask(ImageLib::Image& image, const std::vector<uint8_t>& mask);
// False for a name that would write outside levels/ ("/", "\" or "..").
bool IsSafeLevelName(const std::string& name);
// Writes levels/<name>.tga through a temporary file and a rename; false (nothing replaced) on failure.
bool WriteThumbnail(const std::string& name, const ImageLib::Image& image);

// A copy of the top-left width x height pixels of the screen; a screen that is not a software image (the
// 3D display's) is refused with a failed check and gives null.
std::unique_ptr<ImageLib::Image> CopyScreenTile(Kit::Image* screen, int width, int height);
// Once per board draw in level-shot mode, after the board has drawn into the screen image.
void Capture(CBoard* board, Kit::Graphics* g);
// Starts loading the next list level that wants a thumbnail, or quits after the last.
void NextLevel(CBoard* board);
// Back to the start of the list with no tiles held (a new program run).
void ResetState();

}  // namespace LevelShot
