// The 3D back-end of the display: draws images from their textures, textured triangles, lines and
// fills into the draw surface through the platform's 3D device, opening a scene on the first drawing
// of a frame and recording every failed device call so the display falls back to 2D.
#pragma once

#include "framework/graphics/clip.h"
#include "framework/graphics/image_textures.h"
#include "framework/graphics/matrix3.h"
#include "framework/graphics/value_types.h"
#include "platform/d3d_device.h"
#include "platform/surface.h"
#include "platform/window.h"

#include <functional>
#include <set>
#include <string>

namespace Kit {

class MemoryImage;
class CritSect;
struct Point;

// The last device failure ("call: result name"); emptied when the display starts 3D and after each
// closed scene (not an interrupted one). A non-empty text makes the display go back to 2D at its next present.
extern std::string gD3DErrorText;
// Set when the draw surface could not be made the render target.
extern bool gD3DRenderTargetFailed;
// The filter state last set on the device.
extern bool gLinearFilterOn;

class D3DInterface {
public:
    D3DInterface();
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // Makes the device on the draw surface and reads its texture limits and formats.
    [[nodiscard]] bool InitDevice();
    [[nodiscard]] bool EnsureScene();
    // Ends the frame's scene as its present does: a failure of the frame is forgotten then.
    void CloseScene();
    // Ends the open scene in the middle of a frame, so that work on the surface outside the device (a surface
    // copy, system-font text) lands over what the device drew: a failure recorded earlier in the frame stays
    // for the present, which then goes back to 2D.
    void InterruptScene();
    void Cleanup();
    // False for success; a failure keeps "call: result name" in gD3DErrorText, hands it to the runtime
    // error writer and returns true.
    bool CheckDXError(Platform::HResult result, const char* callName);

    void Blt(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color, int32_t drawMode,
             bool linear);
    void BltMirror(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color, int32_t drawMode);
    void BltF(MemoryImage* image, float x, float y, const Rect& srcRect, const Rect* clipRect, const Color& color,
              int32_t drawMode);
    void StretchBlt(const Rect& srcRect, const Rect& destRect, MemoryImage* image, const Rect* clipRect,
                    const Color& color, int32_t drawMode, bool fastStretch, bool mirror);
    void BltRotated(MemoryImage* image, float x, float y, const Rect& srcRect, const Rect* clipRect,
                    const Color& color, int32_t drawMode, float rotCenterX, float rotCenterY, double rot);
    void BltTransformed(const Matrix3& matrix, MemoryImage* image, const Rect* clipRect, const Color& color,
                        int32_t drawMode, const Rect& srcRect, bool linear, float x, float y, bool centred);
    void BltTrianglesTex(const TriangleVertex (*triangles)[3], int32_t count, const Color& color, int32_t drawMode,
                         MemoryImage* image, float tx, float ty, bool linear);
    bool DrawLine(int32_t drawMode, double x1, double y1, double x2, double y2, const Color& color);
    bool FillRect(const Color& color, const Rect& rect, int32_t drawMode);
    bool FillPoly(const Color& color, const Point* points, int32_t count, const Rect* clipRect, int32_t drawMode,
                  int32_t tx, int32_t ty);

    // Image textures: made current before drawing (true when they exist), read back into bits of
    // width x height words, and dropped with the image.
    bool PrepareImageTextures(MemoryImage* image);
    bool ReadBackImageBits(MemoryImage* image, uint32_t* bits);
    void RemoveImage(MemoryImage* image);

    // Set by the display before InitDevice.
    Platform::Window* mWindow = nullptr;
    int mWidth = 640;
    int mHeight = 480;
    Platform::RefPtr<Platform::Surface> mDrawSurface;
    bool mIsWindowed = true;
    // The display's lock, taken while the image set changes (images leave it from their destructors).
    CritSect* mCritSect = nullptr;
    // Writes the failure text as the application's "Test3D\RuntimeError" value.
    std::function<void(const std::string&)> mRuntimeErrorWriter;
    // True while the application's window is minimised: nothing is drawn then.
    std::function<bool()> mIsMinimized;

    Platform::RefPtr<Platform::D3DDevice> mDevice;
    // The viewport set on the device: the window's client area from its origin, depth 0 to 1.
    uint32_t mViewportX = 0;
    uint32_t mViewportY = 0;
    uint32_t mViewportWidth = 0;
    uint32_t mViewportHeight = 0;
    float mViewportMinZ = 0.0f;
    float mViewportMaxZ = 1.0f;
    bool mSceneOpen = false;
    std::set<MemoryImage*> mImageSet;

private:
    bool StartDrawing(int32_t drawMode);
    bool StartTextured(MemoryImage* image, int32_t drawMode);
    void SetLinearFilter(bool on);
    bool Draw(Platform::EPrimitive type, const TLVertex* vertices, int32_t count, const char* callName);
    bool SetTexture(Platform::Texture* texture, const char* callName);
    bool Upload(MemoryImage* image, ImageTextures& textures);
};

}  // namespace Kit
