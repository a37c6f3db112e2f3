// Test doubles for drawing: an image that logs every virtual call and a fixed-width font.
#pragma once

#include "framework/graphics/font.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"

#include <cstdio>
#include <string>
#include <vector>

namespace KitTest {

// Formats as "(x,y,width,height)": each field gets a trailing comma and the last comma then
// becomes the closing bracket, so Rect(1, 2, 30, 40) gives "(1,2,30,40)".
inline std::string Str(const Kit::Rect& r)
{
    // Appended piece by piece: gcc 12 warns about a bound in the inlined copies of a chain of sums.
    std::string text = "(";
    for (int32_t v : {r.mX, r.mY, r.mWidth, r.mHeight}) {
        text += std::to_string(v);
        text += ',';
    }
    // The loop always appends four values with their commas, so back() is the fourth comma and
    // never the opening bracket.
    text.back() = ')';
    return text;
}

// Channels come in red, green, blue, alpha order as integers: Color(8, 10, 40, 255) gives
// "rgba(8,10,40,255)".
inline std::string Str(const Kit::Color& c)
{
    return "rgba(" + std::to_string(c.mRed) + "," + std::to_string(c.mGreen) + "," +
           std::to_string(c.mBlue) + "," + std::to_string(c.mAlpha) + ")";
}

inline std::string Str(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// A null image logs as "null" and one with an empty mFilePath as "?", so source images are told
// apart by the name given to RecordingImage's constructor.
inline std::string Name(const Kit::Image* image)
{
    return image ? (image->mFilePath.empty() ? "?" : image->mFilePath) : "null";
}

// An image of a given size whose every drawing operation appends one line to mCalls, with its
// arguments, and draws nothing. DrawRect and FillScanLines are logged, not split into fills, unless
// mUseBaseComposites is set.
class RecordingImage : public Kit::Image {
public:
    // One entry per logged call, in call order; nothing in this class clears it, so a test that
    // wants only later calls empties it itself.
    std::vector<std::string> mCalls;
    bool mUseBaseComposites = false;

    // Sets the inherited size and path fields directly; the name becomes mFilePath, which Name()
    // prints when this image is the source of a logged blit.
    explicit RecordingImage(int width = 0, int height = 0, const std::string& name = "")
    {
        mWidth = width;
        mHeight = height;
        mFilePath = name;
    }

    void Log(const std::string& line) { mCalls.push_back(line); }

    // Only the vertex count is logged, not the vertices; a null clip prints "noclip", and bools
    // such as convex print as 1 or 0 because std::to_string takes them as int.
    bool PolyFill3D(const Kit::Point* vertices, int32_t numVertices, const Kit::Rect* clipRect,
                    const Kit::Color& color, int32_t drawMode, int32_t tx, int32_t ty,
                    bool convex) override
    {
        Log("PolyFill3D n=" + std::to_string(numVertices) +
            (clipRect ? " clip=" + Str(*clipRect) : std::string(" noclip")) + " " + Str(color) +
            " m=" + std::to_string(drawMode) + " t=" + std::to_string(tx) + "," +
            std::to_string(ty) + " convex=" + std::to_string(convex));
        return false;
    }
    void FillRect(const Kit::Rect& rect, const Kit::Color& color, int32_t drawMode) override
    {
        Log("FillRect " + Str(rect) + " " + Str(color) + " m=" + std::to_string(drawMode));
    }
    void DrawRect(const Kit::Rect& rect, const Kit::Color& color, int32_t drawMode) override
    {
        // With the flag set, the base version runs and this call logs no line of its own; any
        // virtual operations it calls on this image log theirs.
        if (mUseBaseComposites)
            return Kit::Image::DrawRect(rect, color, drawMode);
        Log("DrawRect " + Str(rect) + " " + Str(color) + " m=" + std::to_string(drawMode));
    }
    void ClearRect(const Kit::Rect& rect) override { Log("ClearRect " + Str(rect)); }
    // Coordinates go through Str(double), so whole numbers print without a fraction: DrawLine(0,
    // 5.5, 10, 5.5) logs "DrawLine 0,5.5 10,5.5 ...".
    void DrawLine(double x1, double y1, double x2, double y2, const Kit::Color& color,
                  int32_t drawMode) override
    {
        Log("DrawLine " + Str(x1) + "," + Str(y1) + " " + Str(x2) + "," + Str(y2) + " " +
            Str(color) + " m=" + std::to_string(drawMode));
    }
    void DrawLineAA(double x1, double y1, double x2, double y2, const Kit::Color& color,
                    int32_t drawMode) override
    {
        Log("DrawLineAA " + Str(x1) + "," + Str(y1) + " " + Str(x2) + "," + Str(y2) + " " +
            Str(color) + " m=" + std::to_string(drawMode));
    }
    // Only the span count is recorded, not the spans' positions, so two calls with equally many
    // different spans log the same line.
    void FillScanLines(const Kit::Span* spans, int32_t numSpans, const Kit::Color& color,
                       int32_t drawMode) override
    {
        if (mUseBaseComposites)
            return Kit::Image::FillScanLines(spans, numSpans, color, drawMode);
        Log("FillScanLines n=" + std::to_string(numSpans) + " " + Str(color) +
            " m=" + std::to_string(drawMode));
    }
    // Neither the spans nor the coverage bytes are logged; the coverage area appears as a
    // rectangle, "cover=(x,y,width,height)".
    void FillScanLinesWithCoverage(const Kit::Span*, int32_t numSpans, const Kit::Color& color,
                                   int32_t drawMode, const uint8_t*, int32_t coverX,
                                   int32_t coverY, int32_t coverWidth,
                                   int32_t coverHeight) override
    {
        Log("FillScanLinesWithCoverage n=" + std::to_string(numSpans) + " " + Str(color) +
            " m=" + std::to_string(drawMode) + " cover=" +
            Str(Kit::Rect(coverX, coverY, coverWidth, coverHeight)));
    }
    void Blt(Kit::Image* image, int32_t x, int32_t y, const Kit::Rect& srcRect,
             const Kit::Color& color, int32_t drawMode) override
    {
        Log("Blt " + Name(image) + " " + std::to_string(x) + "," + std::to_string(y) +
            " src=" + Str(srcRect) + " " + Str(color) + " m=" + std::to_string(drawMode));
    }
    void BltF(Kit::Image* image, float x, float y, const Kit::Rect& srcRect,
              const Kit::Rect& clipRect, const Kit::Color& color, int32_t drawMode) override
    {
        Log("BltF " + Name(image) + " " + Str(x) + "," + Str(y) + " src=" + Str(srcRect) +
            " clip=" + Str(clipRect) + " " + Str(color) + " m=" + std::to_string(drawMode));
    }
    // The angle goes through %g like the coordinates, so 0.5 prints "0.5"; the rotation centre
    // follows as "centre=x,y".
    void BltRotated(Kit::Image* image, float x, float y, const Kit::Rect& srcRect,
                    const Kit::Rect& clipRect, const Kit::Color& color, int32_t drawMode,
                    double rot, float centerX, float centerY) override
    {
        Log("BltRotated " + Name(image) + " " + Str(x) + "," + Str(y) + " src=" + Str(srcRect) +
            " clip=" + Str(clipRect) + " " + Str(color) + " m=" + std::to_string(drawMode) +
            " rot=" + Str(rot) + " centre=" + Str(centerX) + "," + Str(centerY));
    }
    void StretchBlt(Kit::Image* image, const Kit::Rect& destRect, const Kit::Rect& srcRect,
                    const Kit::Rect& clipRect, const Kit::Color& color, int32_t drawMode,
                    bool fastStretch) override
    {
        Log("StretchBlt " + Name(image) + " dst=" + Str(destRect) + " src=" + Str(srcRect) +
            " clip=" + Str(clipRect) + " " + Str(color) + " m=" + std::to_string(drawMode) +
            " fast=" + std::to_string(fastStretch));
    }
    void BltMatrix(Kit::Image* image, float x, float y, const Kit::Matrix3& matrix,
                   const Kit::Rect& clipRect, const Kit::Color& color, int32_t drawMode,
                   const Kit::Rect& srcRect, bool blend) override
    {
        // Flattens the matrix row after row, with commas between values and none in front, so a
        // first row 1,0,5 and a second 0,1,7 start the text as "1,0,5,0,1,7".
        std::string m;
        for (const auto& row : matrix.m) {
            for (float v : row) {
                m += (m.empty() ? "" : ",");
                m += Str(v);
            }
        }
        Log("BltMatrix " + Name(image) + " " + Str(x) + "," + Str(y) + " matrix=[" + m +
            "] clip=" + Str(clipRect) + " " + Str(color) + " m=" + std::to_string(drawMode) +
            " src=" + Str(srcRect) + " blend=" + std::to_string(blend));
    }
    // The triangles themselves go unlogged; only their count, the clip, colour, mode, offset and
    // blend flag appear.
    void BltTrianglesTex(Kit::Image* texture, const Kit::TriangleVertex (*)[3],
                         int32_t numTriangles, const Kit::Rect& clipRect,
                         const Kit::Color& color, int32_t drawMode, float tx, float ty,
                         bool blend) override
    {
        Log("BltTrianglesTex " + Name(texture) + " n=" + std::to_string(numTriangles) +
            " clip=" + Str(clipRect) + " " + Str(color) + " m=" + std::to_string(drawMode) +
            " t=" + Str(tx) + "," + Str(ty) + " blend=" + std::to_string(blend));
    }
    void BltMirror(Kit::Image* image, int32_t x, int32_t y, const Kit::Rect& srcRect,
                   const Kit::Color& color, int32_t drawMode) override
    {
        Log("BltMirror " + Name(image) + " " + std::to_string(x) + "," + std::to_string(y) +
            " src=" + Str(srcRect) + " " + Str(color) + " m=" + std::to_string(drawMode));
    }
    void StretchBltMirror(Kit::Image* image, const Kit::Rect& destRect, const Kit::Rect& srcRect,
                          const Kit::Rect& clipRect, const Kit::Color& color, int32_t drawMode,
                          bool fastStretch) override
    {
        Log("StretchBltMirror " + Name(image) + " dst=" + Str(destRect) + " src=" +
            Str(srcRect) + " clip=" + Str(clipRect) + " " + Str(color) +
            " m=" + std::to_string(drawMode) + " fast=" + std::to_string(fastStretch));
    }
};

// A font whose every character is mCharWidth pixels wide (no kerning). Drawing logs the text, the
// position as received (untranslated), the colour and the clip rectangle into the destination
// when that is a RecordingImage, else into mCalls.
class FixedFont : public Kit::Font {
public:
    int mCharWidth;
    // Receives lines only when a DrawString's destination is not a RecordingImage.
    std::vector<std::string> mCalls;

    // Only the character width lives in this class; the other metrics are stored in the inherited
    // Font fields.
    explicit FixedFont(int charWidth = 10, int ascent = 8, int ascentPadding = 1, int height = 12,
                       int lineSpacingOffset = 2)
        : mCharWidth(charWidth)
    {
        mAscent = ascent;
        mAscentPadding = ascentPadding;
        mHeight = height;
        mLineSpacingOffset = lineSpacingOffset;
    }

    // Counts bytes, not characters: "ab" is 20 pixels at the default width, and a two-byte UTF-8
    // letter counts as two.
    int StringWidth(const std::string& text) override
    {
        return static_cast<int>(text.size()) * mCharWidth;
    }
    // Nothing is drawn; the line records text, position and clip exactly as given, e.g. "Text 'Hi'
    // 5,20 rgba(0,0,0,255) clip=(0,0,800,600)".
    void DrawString(Kit::Graphics* g, int x, int y, const std::string& text,
                    const Kit::Color& color, const Kit::Rect& clipRect) override
    {
        const std::string line = "Text '" + text + "' " + std::to_string(x) + "," +
                                 std::to_string(y) + " " + Str(color) + " clip=" + Str(clipRect);
        // dynamic_cast gives null when the destination is some other image or is null, and the
        // line then goes to this font's own mCalls; g itself must not be null.
        if (auto* image = dynamic_cast<RecordingImage*>(g->mDestImage))
            image->Log(line);
        else
            mCalls.push_back(line);
    }
    // The copy carries the character width, the metrics and the lines logged so far; it is made
    // with new, so the caller deletes it.
    Kit::Font* Duplicate() override { return new FixedFont(*this); }
};

}  // namespace KitTest
