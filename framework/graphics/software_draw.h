// The software fills, lines and unscaled blits on 32-bit 0xAARRGGBB pixel buffers, as the memory
// images use them. Rectangles, spans and source rectangles arrive clipped to their buffers.
#pragma once

#include <cstdint>

#include "framework/graphics/value_types.h"

namespace Kit::SoftDraw {

// A destination: width * height pixels, rows top to bottom without gaps.
struct Target {
    uint32_t* mBits = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
};

// A blit source: either 32-bit pixels, or an index per pixel into a 256-entry colour table.
struct Source {
    const uint32_t* mBits = nullptr;
    const uint8_t* mIndices = nullptr;
    const uint32_t* mTable = nullptr;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    // Run-length alpha data (one byte per pixel); needed by the blit onto an opaque destination.
    const uint8_t* mRunLengths = nullptr;
    // Some pixel has an alpha strictly between 0 and 255 (chooses the additive formula).
    bool mHasAlpha = false;
};

// Every pixel of the rectangle becomes the colour (opaque colour) or has it blended over it (F1 at
// the colour's alpha). Colour channels outside 0..255 are clamped.
void FillRect(const Target& target, const Rect& rect, const Color& color);
// Every pixel of the rectangle becomes 0.
void ClearRect(const Target& target, const Rect& rect);

// A clipped line: horizontal and vertical lines are rectangle fills; others are drawn by the normal
// (draw mode 0) or additive (draw mode 1) line; other draw modes draw nothing. Non-finite end
// points draw nothing.
void DrawLine(const Target& target, double x1, double y1, double x2, double y2, const Color& color,
              int32_t drawMode, const uint8_t* addTable);
// The anti-aliased line: horizontal and vertical lines as in DrawLine; others only in draw mode 0.
void DrawLineAA(const Target& target, double x1, double y1, double x2, double y2, const Color& color,
                int32_t drawMode);

// Spans weighted by a coverage map of coverageWidth bytes a row whose first byte lies at
// (coverageX, coverageY).
void FillScanLinesWithCoverage(const Target& target, const Span* spans, int32_t count, const Color& color,
                               const uint8_t* coverage, int32_t coverageX, int32_t coverageY,
                               int32_t coverageWidth);

// The normal blit of source rectangle r with its top-left pixel at (x, y). destOpaque tells that
// every destination pixel is opaque (the destination has neither transparency nor alpha).
void BltNormal(const Target& target, bool destOpaque, const Source& source, int32_t x, int32_t y, const Rect& r,
               const Color& color);
// The additive blit (saturating addition; the destination alpha stays).
void BltAdditive(const Target& target, const Source& source, int32_t x, int32_t y, const Rect& r,
                 const Color& color, const uint8_t* addTable);

}  // namespace Kit::SoftDraw
