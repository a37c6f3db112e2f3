// Texture pieces of an image: the size table, the grid, the format choice and the texel conversions.
#include "framework/graphics/image_textures.h"
#include "framework/graphics/memory_image.h"

#include <algorithm>
#include <array>

namespace Kit {

// Until a device reports its limits, the minimum and maximum are both 64. ChooseOne then returns
// 64 for any size of 64 or more, and the minimum lifts any smaller result to 64, so every piece
// comes out 64 x 64.
int gMinTextureWidth = 64;
int gMinTextureHeight = 64;
int gMaxTextureWidth = 64;
int gMaxTextureHeight = 64;
int gMaxTextureAspectRatio = 1;
uint32_t gSupportedTextureFormats = 0;

namespace {

// Finds the smallest power of two not below v, stopping at 1 << 30 so the shift cannot overflow. A
// v of 1 or less gives 1, and 100 gives 128.
int NextPowerOfTwo(int v)
{
    int b = 1;
    while (b < v && b < (1 << 30))
        b <<= 1;
    return b;
}

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

// For a dimension i below 1024: the power of two that wastes at most 64 texels on a single piece, or
// else the largest power of two whose remainder piece is small (below 64) or itself a power of two.
const std::array<int, 1024>& PieceTable()
{
    // Built once, on the first call. Example: 300 rounds up to 512 and would waste 212, so c
    // starts at 256, and 300 % 256 = 44 stops the loop at 256. For 400, 256 leaves 144, which is
    // not a power of two, so c halves to 128, which leaves 16 and gives 128. The c > 1 bound ends
    // the loop at 1 at the latest.
    static const std::array<int, 1024> table = [] {
        std::array<int, 1024> t{};
        for (int i = 0; i < 1024; ++i) {
            int b = NextPowerOfTwo(i);
            if (b - i <= 64) {
                t[static_cast<size_t>(i)] = b;
                continue;
            }
            int c = b / 2;
            while (c > 1 && i % c >= 64 && !IsPowerOfTwo(i % c))
                c /= 2;
            t[static_cast<size_t>(i)] = c;
        }
        return t;
    }();
    return table;
}

// A size at or over the device maximum takes the maximum. Edge pieces, minsubdivide and sizes past
// the table take the next power of two. The rest come from the table, with a negative size read as
// 0.
int ChooseOne(int size, int maxSize, bool edge, uint32_t flags)
{
    if (size >= maxSize)
        return maxSize;
    if (edge || (flags & TextureFlag_MinSubdivide) || size >= 1024)
        return NextPowerOfTwo(size);
    return PieceTable()[static_cast<size_t>(std::max(size, 0))];
}

}  // namespace

void ChooseTexturePieceSize(int& width, int& height, bool edgePiece, uint32_t flags)
{
    if (flags & TextureFlag_Pieces64) {
        width = 64;
        height = 64;
        return;
    }
    // The device minimum is applied last, so a 20-texel edge rounds to 32 and is then raised to
    // 64.
    width = std::max(ChooseOne(width, gMaxTextureWidth, edgePiece, flags), gMinTextureWidth);
    height = std::max(ChooseOne(height, gMaxTextureHeight, edgePiece, flags), gMinTextureHeight);
    // 64-bit products: a large aspect limit must not wrap.
    int64_t aspect = gMaxTextureAspectRatio;
    if (aspect > 0) {
        // The smaller side doubles until the larger one is at most aspect times it. For example,
        // 512 x 64 with aspect 2 grows the height to 128, then to 256. An aspect of 0 or less
        // skips this.
        while (height < width && aspect * height < width)
            height *= 2;
        while (width < height && aspect * width < height)
            width *= 2;
    }
}

uint32_t ChooseTextureFormat(bool hasAlphaOrTrans, bool hasColorTable, uint32_t flags, uint32_t offered)
{
    using namespace Platform;
    // A colour table wins over every other format: one byte a texel and the exact colours.
    if (hasColorTable && (offered & ETF_Palette8))
        return ETF_Palette8;
    // R5G6B5 holds no alpha, so it is taken only for an image with neither alpha nor transparency,
    // and only when the A8R8G8B8 flag is not set.
    if (!hasAlphaOrTrans && (offered & ETF_R5G6B5) && !(flags & TextureFlag_A8R8G8B8))
        return ETF_R5G6B5;
    bool hasA8 = (offered & ETF_A8R8G8B8) != 0;
    bool hasA4 = (offered & ETF_A4R4G4B4) != 0;
    // With the A4R4G4B4 flag, A8R8G8B8 is used only when it is offered and A4R4G4B4 is not.
    if (flags & TextureFlag_A4R4G4B4)
        return hasA4 || !hasA8 ? ETF_A4R4G4B4 : ETF_A8R8G8B8;
    // Otherwise A8R8G8B8 is used when offered, and A4R4G4B4 is the last choice even when it is not
    // offered.
    return hasA8 ? ETF_A8R8G8B8 : ETF_A4R4G4B4;
}

uint32_t ArgbToTexel(uint32_t format, uint32_t argb, uint8_t index)
{
    using namespace Platform;
    switch (format) {
    case ETF_A4R4G4B4:
        // Keeps the top four bits of each channel, so 0x80FF4020 becomes 0x8F42.
        return ((argb >> 16) & 0xF000u) | ((argb >> 12) & 0x0F00u) | ((argb >> 8) & 0x00F0u) | ((argb >> 4) & 0x000Fu);
    case ETF_R5G6B5:
        // Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha, so 0x00FF4020
        // becomes 0xFA04.
        return ((argb >> 8) & 0xF800u) | ((argb >> 5) & 0x07E0u) | ((argb >> 3) & 0x001Fu);
    case ETF_Palette8:
        return index;
    default:
        // A8R8G8B8 and any other format keep the word unchanged.
        return argb;
    }
}

uint32_t TexelToArgb(uint32_t format, uint32_t texel, const uint32_t* palette)
{
    using namespace Platform;
    switch (format) {
    case ETF_A4R4G4B4:
        // Each nibble moves to the top of its channel, with the low bits zero and alpha 255, so
        // 0x8F42 becomes 0xFFF04020.
        return 0xFF000000u | ((texel & 0x0F00u) << 12) | ((texel & 0x00F0u) << 8) | ((texel & 0x000Fu) << 4);
    case ETF_R5G6B5:
        return 0xFF000000u | ((texel & 0xF800u) << 8) | ((texel & 0x07E0u) << 5) | ((texel & 0x001Fu) << 3);
    case ETF_Palette8:
        // The index is masked to a byte, and without a palette the texel reads as 0.
        return palette ? palette[texel & 0xFFu] : 0u;
    default:
        return texel;
    }
}

// Chooses four piece sizes: regular, last column (from the width remainder), last row (from the
// height remainder) and corner. Example: 300 x 200 with a maximum of 512 gives regular 256 x 256,
// last column 64 x 256 (44 rounds to 64), last row 256 x 256 and corner 64 x 256, laid out in 2
// columns and 1 row.
void ImageTextures::Layout(int width, int height, uint32_t flags)
{
    int pw = width, ph = height;
    ChooseTexturePieceSize(pw, ph, false, flags);
    // A width that divides evenly keeps the regular piece width for the last column.
    int rw = width % pw, rh = ph;
    if (rw == 0)
        rw = pw;
    else
        ChooseTexturePieceSize(rw, rh, true, flags);
    int bw = pw, bh = height % ph;
    if (bh == 0)
        bh = ph;
    else
        ChooseTexturePieceSize(bw, bh, true, flags);
    int cw = rw, ch = bh;
    ChooseTexturePieceSize(cw, ch, true, flags);

    mPieceWidth = pw;
    mPieceHeight = ph;
    mColumns = (width + pw - 1) / pw;
    mRows = (height + ph - 1) / ph;
    mPieces.assign(static_cast<size_t>(mColumns) * static_cast<size_t>(mRows), ImageTexturePiece());
    // Regular pieces, then the last column, the last row and the corner over them.
    for (int r = 0; r < mRows; ++r) {
        for (int c = 0; c < mColumns; ++c) {
            ImageTexturePiece& p = mPieces[static_cast<size_t>(r) * static_cast<size_t>(mColumns) + static_cast<size_t>(c)];
            p.mWidth = pw;
            p.mHeight = ph;
            // Later checks overwrite earlier ones, so every piece of the last row takes the last
            // row's size, and the corner takes its own.
            if (c == mColumns - 1) {
                p.mWidth = rw;
                p.mHeight = rh;
            }
            if (r == mRows - 1) {
                p.mWidth = bw;
                p.mHeight = bh;
            }
            if (c == mColumns - 1 && r == mRows - 1) {
                p.mWidth = cw;
                p.mHeight = ch;
            }
        }
    }
    // Measured in regular pieces; the example above gives 300 / 256, about 1.17.
    mMaxTotalU = static_cast<float>(width) / static_cast<float>(pw);
    mMaxTotalV = static_cast<float>(height) / static_cast<float>(ph);
}

// Coordinates past the grid fall into the last column or row. u and v are relative to the piece's
// own texture size. With 256-wide regular pieces and a 64-wide last piece, x = 300 gives column 1
// and left 44, clips the width to at most 20, and gives u1 = 0.6875.
Platform::Texture* ImageTextures::FindPiece(int y, int x, int& width, int& height, float& u1, float& v1, float& u2,
                                            float& v2) const
{
    if (mColumns <= 0 || mRows <= 0 || x < 0 || y < 0)
        return nullptr;
    int column = std::min(x / mPieceWidth, mColumns - 1);
    int row = std::min(y / mPieceHeight, mRows - 1);
    const ImageTexturePiece& piece = Piece(column, row);
    int left = x - column * mPieceWidth;
    int top = y - row * mPieceHeight;
    width = std::max(0, std::min(width, piece.mWidth - left));
    height = std::max(0, std::min(height, piece.mHeight - top));
    // At least 1, so an empty piece does not divide by zero.
    float tw = static_cast<float>(std::max(piece.mWidth, 1));
    float th = static_cast<float>(std::max(piece.mHeight, 1));
    u1 = static_cast<float>(left) / tw;
    v1 = static_cast<float>(top) / th;
    u2 = static_cast<float>(left + width) / tw;
    v2 = static_cast<float>(top + height) / th;
    return piece.mTexture.Get();
}

// The grid and the piece sizes stay; only the textures, the palette and the memory count are
// cleared.
void ImageTextures::ReleaseTextures()
{
    for (ImageTexturePiece& p : mPieces)
        p.mTexture.Reset();
    mPalette.Reset();
    mTexMemSize = 0;
}

}  // namespace Kit
