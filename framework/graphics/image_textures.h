// An image's textures for the 3D back-end: the grid of pieces the device accepts, the texture format
// chosen from the image's content, and the texel conversions of upload and read-back.
#pragma once

#include "platform/d3d_device.h"
#include "platform/ref_ptr.h"

#include <cstdint>
#include <vector>

namespace Kit {

class MemoryImage;

// The device's texture limits and formats (64 x 64, aspect 1 and none until a device exists).
extern int gMinTextureWidth;
extern int gMinTextureHeight;
extern int gMaxTextureWidth;
extern int gMaxTextureHeight;
extern int gMaxTextureAspectRatio;
extern uint32_t gSupportedTextureFormats;  // Platform::ETextureFormat bits

// Piece sizes for a width and height in texels (in place): regular pieces waste at most 64 texels per
// dimension where a power of two allows it; edge pieces and TextureFlag_MinSubdivide take the next
// power of two; TextureFlag_Pieces64 makes every piece 64 x 64. Within the device limits and aspect.
void ChooseTexturePieceSize(int& width, int& height, bool edgePiece, uint32_t flags);

// The texture format for an image: palettised for an image with a colour table when offered, else R5G6B5
// for an opaque image unless forbidden, else A8R8G8B8 or A4R4G4B4. Where the palette cannot be made the
// caller asks again without the palettised format: an opaque image then still gets R5G6B5.
uint32_t ChooseTextureFormat(bool hasAlphaOrTrans, bool hasColorTable, uint32_t flags, uint32_t offered);

// One texel of the format from a 0xAARRGGBB pixel (palettised: the index), and back to 0xAARRGGBB.
uint32_t ArgbToTexel(uint32_t format, uint32_t argb, uint8_t index);
uint32_t TexelToArgb(uint32_t format, uint32_t texel, const uint32_t* palette);

struct ImageTexturePiece {
    Platform::RefPtr<Platform::Texture> mTexture;
    int mWidth = 0;  // the texture's own size
    int mHeight = 0;
};

class ImageTextures {
public:
    std::vector<ImageTexturePiece> mPieces;  // rows, then columns
    Platform::RefPtr<Platform::TexturePalette> mPalette;
    int mWidth = 0;  // the image's size at the last build
    int mHeight = 0;
    int mColumns = 0;
    int mRows = 0;
    int mPieceWidth = 64;  // regular pieces
    int mPieceHeight = 64;
    int32_t mBitsChangedCount = 0;
    int64_t mTexMemSize = 0;  // bytes
    float mMaxTotalU = 0;     // image width / piece width
    float mMaxTotalV = 0;
    uint32_t mPixelFormat = Platform::ETF_None;  // none: no textures
    uint32_t mImageFlags = 0;

    // Lays the grid out for an image of width x height (textures not made yet).
    void Layout(int width, int height, uint32_t flags);
    // The piece under (x, y): width and height are clipped to it, u and v are the part's edges.
    Platform::Texture* FindPiece(int y, int x, int& width, int& height, float& u1, float& v1, float& u2,
                                 float& v2) const;
    const ImageTexturePiece& Piece(int column, int row) const
    {
        return mPieces[static_cast<size_t>(row) * static_cast<size_t>(mColumns) + static_cast<size_t>(column)];
    }
    void ReleaseTextures();
};

}  // namespace Kit
