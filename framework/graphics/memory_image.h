// An image whose pixels live in memory as 0xAARRGGBB words (or palettised), with the derived data
// the display back-ends draw from (premultiplied native pixels, run-length maps) built on demand,
// and the software fills, lines and blits on those pixels.
#pragma once

#include <cstdint>
#include <memory>

#include "framework/graphics/image.h"
#include "framework/graphics/image_host.h"
#include "framework/graphics/pixel_format.h"

namespace Kit {

class ImageTextures;  // the 3D back-end's textures of an image; created and freed by that back-end

// Texture creation flags of an image, set from image resource attributes.
enum : uint32_t {
    TextureFlag_MinSubdivide = 1,  // "minsubdivide"
    TextureFlag_Pieces64 = 2,      // every texture piece 64 x 64
    TextureFlag_A4R4G4B4 = 4,      // "a4r4g4b4"
    TextureFlag_A8R8G8B8 = 8,      // "a8r8g8b8"
};

// Written after the last pixel of every bits array, so that a blit that reads one pixel past the
// end of the last row reads a defined value.
constexpr uint32_t kMemoryImageGuard = 0x4BEEFADE;

class MemoryImage : public Image {
public:
    // Pixels: width * height + 1 words (the last one the guard), or null.
    std::unique_ptr<uint32_t[]> mBits;
    // Incremented by every BitsChanged; textures compare it with the count at their upload.
    int32_t mBitsChangedCount = 0;
    // The 3D back-end's textures of this image (owned by that back-end; never copied).
    ImageTextures* mTextureData = nullptr;
    uint32_t mTextureFlags = 0;
    // Palettised form: 256 table entries and one index per pixel.
    std::unique_ptr<uint32_t[]> mColorTable;
    std::unique_ptr<uint8_t[]> mColorIndices;
    // When set, has-transparency and has-alpha are fixed by SetImageMode and never recomputed.
    bool mForcedMode = false;
    bool mHasTrans = false;  // some pixel has alpha 0
    bool mHasAlpha = false;  // some pixel has an alpha strictly between 0 and 255
    bool mIsVolatile = false;
    bool mPurgeBits = false;
    bool mWantPal = false;
    // Premultiplied pixels in a display's format (256 words for a palettised image), or null.
    std::unique_ptr<uint32_t[]> mNativeAlphaData;
    // Run-length maps, one byte per pixel, or null.
    std::unique_ptr<uint8_t[]> mRLAlphaData;
    std::unique_ptr<uint8_t[]> mRLAdditiveData;
    // The transparency flags are stale; CommitBits recomputes them.
    bool mBitsChanged = false;
    // The application (image set, saturating table, display format, textures); not owned.
    ImageHost* mApp = nullptr;

    MemoryImage();
    explicit MemoryImage(ImageHost* app);
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;
    MemoryImage* AsMemoryImage() override { return this; }

    // Drawing (pixels of the bits; every operation ends with BitsChanged).
    void FillRect(const Rect& rect, const Color& color, int32_t drawMode) override;
    void ClearRect(const Rect& rect) override;
    void DrawLine(double startX, double startY, double endX, double endY, const Color& color,
                  int32_t drawMode) override;
    void DrawLineAA(double startX, double startY, double endX, double endY, const Color& color,
                    int32_t drawMode) override;
    void FillScanLinesWithCoverage(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                                   const uint8_t* coverage, int32_t coverX, int32_t coverY, int32_t coverWidth,
                                   int32_t coverHeight) override;
    void Blt(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color, int32_t drawMode) override;

    // Resampling blits (stretched, float position, rotated, matrix, textured triangles).
    void StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect, const Rect& clipRect, const Color& color,
                    int32_t drawMode, bool fastStretch) override;
    void BltF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
              int32_t drawMode) override;
    void BltRotated(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect, const Color& color,
                    int32_t drawMode, double rot, float rotCenterX, float rotCenterY) override;
    void BltMatrix(Image* image, float x, float y, const Matrix3& matrix, const Rect& clipRect, const Color& color,
                   int32_t drawMode, const Rect& srcRect, bool blend) override;
    void BltTrianglesTex(Image* texture, const TriangleVertex (*vertices)[3], int32_t numTriangles,
                         const Rect& clipRect, const Color& color, int32_t drawMode, float tx, float ty,
                         bool blend) override;

    // Derived data, built on first use.
    virtual uint32_t* GetNativeAlphaData(const PixelFormat& format);
    virtual uint8_t* GetRLAlphaData();
    virtual uint8_t* GetRLAdditiveData(const PixelFormat& format);
    virtual void PurgeBits();
    virtual void DeleteSWBuffers();
    virtual void Delete3DBuffers();
    virtual void DeleteExtraBuffers();
    virtual void ReInit();
    virtual void BitsChanged();
    virtual void CommitBits();
    virtual void DeleteNativeData();
    virtual void Clear();
    virtual void SetBits(const uint32_t* bits, int32_t width, int32_t height, bool commitBits = true);
    virtual void Create(int32_t width, int32_t height);
    virtual uint32_t* GetBits();
    virtual void SetImageMode(bool hasTrans, bool hasAlpha);
    virtual void SetVolatile(bool isVolatile);
    virtual bool Palletize();

    // True while the picture is held as colour table and indices.
    bool IsPalettised() const { return mColorTable != nullptr && mColorIndices != nullptr; }

protected:
    // New bits of width * height + 1 words (unset pixels, guard written) replace the old ones.
    uint32_t* AllocateBits();
    size_t PixelCount() const;
    // The 512-byte saturating-add table of the application.
    const uint8_t* AddTable() const;

private:
    // The format the native alpha data was built for, to undo it with the same layout.
    PixelFormat mNativeFormat;
    // Native alpha data of a palettised image holds 256 entries instead of one per pixel.
    bool mNativeIsTable = false;
};

}  // namespace Kit
