// The drawing context: translation, scale, clip, colour, font and draw mode in front of an image.
#pragma once

#include "framework/graphics/matrix3.h"
#include "framework/graphics/value_types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class Font;
class Image;

// Installed by every display when it is made: true when an image is the current draw surface of a display
// in 3D mode. Null (no display made yet) means no image is drawn in 3D.
extern bool (*gImageIs3DDestination)(Image* image);

// The copyable drawing state. Every field is public: callers set colour, font, draw mode, the
// colorize flag and the translation directly.
class GraphicsState {
public:
    Image* mDestImage = nullptr;  // never null once a Graphics is constructed
    float mTransX = 0;            // pixels
    float mTransY = 0;
    float mScaleX = 1;
    float mScaleY = 1;
    float mScaleOrigX = 0;  // in translated destination pixels
    float mScaleOrigY = 0;
    Rect mClipRect;  // destination pixels
    Color mColor{0, 0, 0, 255};
    Font* mFont = nullptr;  // not owned
    int32_t mDrawMode = DRAWMODE_NORMAL;
    bool mColorizeImages = false;     // tint images with mColor instead of white
    bool mFastStretch = false;        // nearest-pixel stretch instead of the smooth one
    bool mWriteColoredString = true;  // honour the "^" colour codes in WriteString
    bool mLinearBlend = false;        // bilinear filtering in matrix drawing
    bool mIs3D = false;               // destination drawn by the 3D back-end
};

// Turns drawing requests into calls of the destination image's operations in destination pixels,
// translated and clipped, and keeps a stack of saved states.
class Graphics : public GraphicsState {
public:
    // A null image draws into an inert empty image: the clip is (0, 0, 0, 0) and nothing is drawn,
    // but the font can still measure.
    explicit Graphics(Image* destImage = nullptr);
    // Copies the state; the copy starts with an empty stack.
    Graphics(const Graphics& other);
    Graphics& operator=(const Graphics&) = delete;
    virtual ~Graphics();

    // A heap copy of this context; the caller owns it.
    Graphics* Create();

    void PushState();
    // Restores the last pushed state; harmless on an empty stack.
    void PopState();

    // Shrinks the clip rectangle to its intersection with (x, y, w, h) translated.
    void ClipRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void ClipRect(const Rect& rect) { ClipRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }

    void FillRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void FillRect(const Rect& rect) { FillRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    // One-pixel outline covering w + 1 by h + 1 pixels.
    void DrawRect(int32_t x, int32_t y, int32_t w, int32_t h);
    void DrawRect(const Rect& rect) { DrawRect(rect.mX, rect.mY, rect.mWidth, rect.mHeight); }
    void DrawLine(int32_t startX, int32_t startY, int32_t endX, int32_t endY);
    void DrawLineAA(double startX, double startY, double endX, double endY);

    // Draws text with the current font, baseline at y; nothing without a font.
    void DrawString(const std::string& text, int32_t x, int32_t y);

    void DrawImage(Image* image, int32_t x, int32_t y);
    // Draws the part srcRect of the image; nothing when srcRect does not lie inside the image.
    void DrawImage(Image* image, int32_t x, int32_t y, const Rect& srcRect);
    // Draws the part srcRect of the image stretched over destRect; nothing when srcRect does not lie
    // inside the image or destRect is empty.
    void DrawImage(Image* image, const Rect& destRect, const Rect& srcRect);
    // Draws the whole image through the matrix, which maps coordinates relative to the image
    // centre, placed at (x, y) plus the translation.
    void DrawImageMatrix(Image* image, const Matrix3& matrix, float x, float y);
    // Nine-part box: corners drawn once, edges and centre tiled.
    void DrawImageBox(const Rect& destRect, Image* image);
    void DrawImageBox(const Rect& destRect, const Rect& srcRect, Image* image);

    // Draws (draw true) or measures one line of text with inline colour codes; returns its width
    // in pixels. justification -1 left, 0 centred in width, 1 right-aligned in width; offset and
    // length select part of the text (negative length: to the end); oldColor is the packed
    // 0xAARRGGBB colour that "^oldclr^" restores, -1 for the current colour. Without a font the
    // result is 0 and nothing is drawn.
    int32_t WriteString(const std::string& text, int32_t x, int32_t y, int32_t width = -1,
                        int32_t justification = -1, bool draw = true, int32_t offset = 0,
                        int32_t length = -1, int32_t oldColor = -1);
    // Breaks text into lines inside rect and draws them; returns the height in pixels.
    // lineSpacing -1 takes the font's.
    int32_t WriteWordWrapped(const Rect& rect, const std::string& text, int32_t lineSpacing = -1,
                             int32_t justification = -1);
    // The height WriteWordWrapped would report for a rectangle (0, 0, width, 0), drawing nothing.
    int32_t GetWordWrappedHeight(int32_t width, const std::string& text,
                                 int32_t lineSpacing = -1);

private:
    // The colour images are drawn with: the state colour when colorizing, else white.
    const Color& ImageColor() const;

    std::vector<GraphicsState> mStateStack;
};

}  // namespace Kit
