// Test seams of the 3D device: the renderer it reports, its limits and video memory, a log of its draw
// calls and an injected failure. For tests only.
#pragma once

#include "platform/d3d_device.h"

#include <string>
#include <vector>

namespace Platform {

// Which of SDL's renderers the device draws through.
enum ERendererChoice : int {
    ERC_Auto,      // OpenGL where the video driver offers it, the software renderer otherwise
    ERC_Software,  // the software renderer
    ERC_OpenGL,    // OpenGL only: no device where it is missing
};

struct D3DBackend {
    ERendererChoice mRenderer = ERC_Auto;
    bool mAvailable = true;  // false: no 3D device is offered
    std::string mRendererName;  // empty: the renderer's own name
    std::string mDriverFile;    // empty: derived from the renderer name
    int mDriverYear = 0;        // the driver file's year (0: unknown)
    DeviceCaps mCaps;           // zero maximum: the renderer's own limits
    uint64_t mVideoMemory = 0;  // bytes; 0: the stand-in's own figure
    int mRenderTargetBits = 0;  // nonzero: the depth the device reports for its render target
    HResult mDrawFailure = DD_OK;  // a failure DrawPrimitive returns while set
    HResult mCreateFailure = DD_OK;  // a failure Create returns while set
    HResult mPaletteFailure = DD_OK;  // a failure CreatePalette returns while set
};

struct DrawCall {
    EPrimitive mType = EP_TriangleList;
    int mCount = 0;
    const Texture* mTexture = nullptr;
    EBlend mBlend = EB_Normal;
    std::vector<Vertex> mVertices;
};

D3DBackend& GetD3DBackend();
// True where SDL's OpenGL renderer can be opened (a display server with OpenGL).
bool IsOpenGLAvailable();
// Puts the defaults back and empties the log.
void ResetD3DBackend();
std::vector<DrawCall>& GetDrawLog();

}  // namespace Platform
