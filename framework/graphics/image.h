// The abstract image: size, name, cel grid, animation info and the virtual drawing operations.
#pragma once

#include "framework/graphics/matrix3.h"
#include "framework/graphics/value_types.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kit {

class MemoryImage;
class DDImage;

// How the cels of an image animate. Times are in whatever unit the caller counts in.
class AnimInfo {
public:
    enum : int32_t {
        AT_NONE = 0,
        AT_ONCE = 1,
        AT_PINGPONG = 2,
        AT_LOOP = 3,
    };

    int32_t mAnimType = AT_NONE;
    int32_t mFrameDelay = 1;  // time units per cel
    int32_t mNumCels = 1;
    std::vector<int32_t> mPerFrameDelay;
    std::vector<int32_t> mFrameMap;  // cel numbers played in order
    int32_t mTotalAnimTime = 0;      // length of one pass, set by Compute

    AnimInfo() = default;
    AnimInfo(const AnimInfo&) = default;
    AnimInfo& operator=(const AnimInfo&) = default;

    // Fills in the cel count, frame map and delays from numCels cels with the given delays for
    // the first and the last cel (0 or less: none), and sums the total time.
    void Compute(int32_t numCels, int32_t beginFrameTime, int32_t endFrameTime);
};

// One polygon corner for the 3D polygon fill, in destination pixels before the offset.
struct Point {
    int32_t mX = 0;
    int32_t mY = 0;
};

// The abstract drawing surface. The drawing context clips every request: the integer operations
// receive rectangles inside the destination and, for blits, source rectangles inside the source.
// Most operations do nothing in this base class; a plain Image is the inert destination of a
// drawing context without an image.
class Image {
public:
    bool mDrawn = false;      // set on a source image by every blit that draws it
    std::string mFilePath;    // name under which the image was loaded
    int32_t mWidth = 0;       // pixels
    int32_t mHeight = 0;      // pixels
    int32_t mNumRows = 1;     // cel grid of a sprite sheet
    int32_t mNumCols = 1;
    std::unique_ptr<AnimInfo> mAnimInfo;  // null when the image does not animate

    Image() = default;
    // Copies size, cel grid and animation; the copy is not drawn and has no name of its own.
    Image(const Image& other);
    Image& operator=(const Image&) = delete;
    virtual ~Image();

    // The image as a memory image or a display image, null when it is none: what dynamic_cast gives,
    // without its type-name comparisons on every blit.
    virtual MemoryImage* AsMemoryImage() { return nullptr; }
    virtual DDImage* AsDDImage() { return nullptr; }

    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    int32_t GetCelWidth() const { return mNumCols > 0 ? mWidth / mNumCols : mWidth; }
    int32_t GetCelHeight() const { return mNumRows > 0 ? mHeight / mNumRows : mHeight; }
    // Source rectangle of cel (col, row) of the grid.
    Rect GetCelRect(int32_t col, int32_t row) const;
    // Source rectangle of cel number cel counted row by row.
    Rect GetCelRect(int32_t cel) const;

    // Copies the cel grid and replaces the animation by a copy of other's (or by none).
    void CopyAttributes(const Image* other);

    // Fills a polygon through the 3D back-end; false when nothing was drawn.
    virtual bool PolyFill3D(const Point* vertices, int32_t numVertices, const Rect* clipRect,
                            const Color& color, int32_t drawMode, int32_t tx, int32_t ty,
                            bool convex);
    virtual void FillRect(const Rect& rect, const Color& color, int32_t drawMode);
    // One-pixel outline covering width + 1 by height + 1 pixels; here four FillRect calls.
    virtual void DrawRect(const Rect& rect, const Color& color, int32_t drawMode);
    // Sets the pixels to fully transparent black.
    virtual void ClearRect(const Rect& rect);
    virtual void DrawLine(double startX, double startY, double endX, double endY,
                          const Color& color, int32_t drawMode);
    virtual void DrawLineAA(double startX, double startY, double endX, double endY,
                            const Color& color, int32_t drawMode);
    // Here one FillRect of height 1 per span.
    virtual void FillScanLines(const Span* spans, int32_t numSpans, const Color& color,
                               int32_t drawMode);
    // Spans weighted by an 8-bit coverage map of coverWidth x coverHeight placed at
    // (coverX, coverY).
    virtual void FillScanLinesWithCoverage(const Span* spans, int32_t numSpans,
                                           const Color& color, int32_t drawMode,
                                           const uint8_t* coverage, int32_t coverX,
                                           int32_t coverY, int32_t coverWidth,
                                           int32_t coverHeight);
    virtual void Blt(Image* image, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                     int32_t drawMode);
    virtual void BltF(Image* image, float x, float y, const Rect& srcRect, const Rect& clipRect,
                      const Color& color, int32_t drawMode);
    virtual void BltRotated(Image* image, float x, float y, const Rect& srcRect,
                            const Rect& clipRect, const Color& color, int32_t drawMode,
                            double rot, float rotCenterX, float rotCenterY);
    virtual void StretchBlt(Image* image, const Rect& destRect, const Rect& srcRect,
                            const Rect& clipRect, const Color& color, int32_t drawMode,
                            bool fastStretch);
    virtual void BltMatrix(Image* image, float x, float y, const Matrix3& matrix,
                           const Rect& clipRect, const Color& color, int32_t drawMode,
                           const Rect& srcRect, bool blend);
    // Triangles of three consecutive vertices each; u and v span the whole texture.
    virtual void BltTrianglesTex(Image* texture, const TriangleVertex (*vertices)[3],
                                 int32_t numTriangles, const Rect& clipRect, const Color& color,
                                 int32_t drawMode, float tx, float ty, bool blend);
    // Blt drawn mirrored left to right.
    virtual void BltMirror(Image* image, int32_t x, int32_t y, const Rect& srcRect,
                           const Color& color, int32_t drawMode);
    // StretchBlt drawn mirrored left to right.
    virtual void StretchBltMirror(Image* image, const Rect& destRect, const Rect& srcRect,
                                  const Rect& clipRect, const Color& color, int32_t drawMode,
                                  bool fastStretch);
};

// The image as a memory or display image; null for null or another kind.
inline MemoryImage* MemoryImageOf(Image* image) { return image ? image->AsMemoryImage() : nullptr; }
inline DDImage* DDImageOf(Image* image) { return image ? image->AsDDImage() : nullptr; }

}  // namespace Kit
