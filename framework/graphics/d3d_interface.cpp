// The 3D back-end: device set-up, the frame's scene, image textures and every drawing operation as
// strips, lists and fans of lit vertices.
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/directx_errors.h"
#include "framework/graphics/image.h"
#include "framework/graphics/memory_image.h"
#include "space/foundation/base/kit_utils.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

namespace Kit {

// Message of the last failed device call, written by CheckDXError and emptied by CloseScene.
std::string gD3DErrorText;
// Set while EnsureScene cannot bind the draw surface as render target, reset when binding
// succeeds.
bool gD3DRenderTargetFailed = false;
// Mirrors the device's filter setting so SetLinearFilter skips calls that would change nothing;
// EnsureScene resets device and mirror to point filtering together.
bool gLinearFilterOn = false;

namespace {

// Triangles per call when a whole image fits one texture.
constexpr int32_t kTrianglesPerCall = 100;

// The vertex keeps its defaults: z 0, rhw 1 and no specular colour.
TLVertex MakeVertex(float x, float y, uint32_t color, float u, float v)
{
    TLVertex t;
    t.mX = x;
    t.mY = y;
    t.mDiffuse = color;
    t.mU = u;
    t.mV = v;
    return t;
}

// Without a critical section the returned lock owns nothing, so callers use the same code either
// way.
std::unique_lock<CritSect> LockOf(CritSect* lock)
{
    return lock ? std::unique_lock<CritSect>(*lock) : std::unique_lock<CritSect>();
}

// One step of a walk over the texture pieces under a source rectangle: the source point, the part's
// size and its texture with coordinates.
struct SPiecePart {
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    Platform::Texture* mTexture = nullptr;
    float mU1 = 0, mV1 = 0, mU2 = 0, mV2 = 0;
};

// Rows from the source top down and, inside each, columns from the left; each step clipped to the piece
// under the current source point.
template <typename Step>
void ForEachPiece(const ImageTextures& textures, const Rect& srcRect, Step step)
{
    // FindPiece narrows the part's width and height, passed as the rest of the source rectangle,
    // to the piece under (sx, sy) and fills in its texture and coordinates.
    for (int sy = srcRect.mY; sy < srcRect.mY + srcRect.mHeight;) {
        int rowHeight = 0;
        for (int sx = srcRect.mX; sx < srcRect.mX + srcRect.mWidth;) {
            SPiecePart p;
            p.mX = sx;
            p.mY = sy;
            p.mWidth = srcRect.mX + srcRect.mWidth - sx;
            p.mHeight = srcRect.mY + srcRect.mHeight - sy;
            p.mTexture = textures.FindPiece(sy, sx, p.mWidth, p.mHeight, p.mU1, p.mV1, p.mU2, p.mV2);
            // A part of zero size would never advance the walk, so it ends the whole walk.
            if (p.mWidth <= 0 || p.mHeight <= 0)
                return;
            step(p);
            sx += p.mWidth;
            // The row advances by the height of the last part in the row.
            rowHeight = p.mHeight;
        }
        sy += rowHeight;
    }
}

}  // namespace

D3DInterface::D3DInterface()
{
    // Small square limits until InitDevice reads the device's capabilities.
    gMinTextureWidth = gMinTextureHeight = gMaxTextureWidth = gMaxTextureHeight = 64;
    gMaxTextureAspectRatio = 1;
}

D3DInterface::~D3DInterface() { Cleanup(); }

// Returns true on failure, so callers write "if (CheckDXError(...)) bail"; the message also goes
// to the runtime writer when one is set.
bool D3DInterface::CheckDXError(Platform::HResult result, const char* callName)
{
    if (Platform::Succeeded(result))
        return false;
    gD3DErrorText = StrFormat("%s: %s", callName, GetDirectXErrorString(result).c_str());
    if (mRuntimeErrorWriter)
        mRuntimeErrorWriter(gD3DErrorText);
    return true;
}

bool D3DInterface::InitDevice()
{
    Platform::D3DDevice* raw = nullptr;
    if (CheckDXError(Platform::D3DDevice::Create(mDrawSurface.Get(), &raw), "CreateDevice IID_IDirect3DHALDevice"))
        return false;
    mDevice = Platform::RefPtr<Platform::D3DDevice>(raw);
    Platform::DeviceCaps caps;
    if (CheckDXError(mDevice->GetCaps(caps), ""))
        return false;
    // A zero maximum width means the capabilities are unreported, so the 64 by 64 square defaults
    // apply.
    if (caps.mMaxTextureWidth == 0) {
        gMinTextureWidth = gMinTextureHeight = gMaxTextureWidth = gMaxTextureHeight = 64;
        gMaxTextureAspectRatio = 1;
    } else {
        // Texture sizes are capped at 1024 and at least 1; an aspect ratio of 0 is taken as 65536.
        gMaxTextureWidth = std::min(caps.mMaxTextureWidth, 1024);
        gMaxTextureHeight = std::min(caps.mMaxTextureHeight, 1024);
        gMinTextureWidth = std::max(caps.mMinTextureWidth, 1);
        gMinTextureHeight = std::max(caps.mMinTextureHeight, 1);
        gMaxTextureAspectRatio = caps.mMaxTextureAspectRatio == 0 ? 65536 : caps.mMaxTextureAspectRatio;
    }
    gSupportedTextureFormats = caps.mTextureFormats;
    // Palettised textures are offered only when the device supports an alpha palette.
    if (!caps.mAlphaPalette)
        gSupportedTextureFormats &= ~static_cast<uint32_t>(Platform::ETF_Palette8);
    // The viewport covers the window's client area (the draw buffer's size without a window).
    const Platform::IntRect client = mWindow ? mWindow->GetClientRect() : Platform::IntRect{0, 0, mWidth, mHeight};
    mViewportX = 0;
    mViewportY = 0;
    // A negative client size becomes an empty viewport.
    mViewportWidth = static_cast<uint32_t>(std::max(client.Width(), 0));
    mViewportHeight = static_cast<uint32_t>(std::max(client.Height(), 0));
    mViewportMinZ = 0.0f;
    mViewportMaxZ = 1.0f;
    static_cast<void>(mDevice->SetViewport(
        {mViewportX, mViewportY, mViewportWidth, mViewportHeight, mViewportMinZ, mViewportMaxZ}));
    // Clears to opaque black.
    static_cast<void>(mDevice->Clear(0xFF000000u));
    return true;
}

// Opens a scene lazily on the first draw and fails with no device or while the window is
// minimised; each new scene rebinds the render target and resets blending and filtering.
bool D3DInterface::EnsureScene()
{
    if (!mDevice || (mIsMinimized && mIsMinimized()))
        return false;
    if (mSceneOpen)
        return true;
    if (Platform::Failed(mDevice->SetRenderTarget(mDrawSurface.Get()))) {
        gD3DRenderTargetFailed = true;
        return false;
    }
    gD3DRenderTargetFailed = false;
    static_cast<void>(mDevice->BeginScene());
    static_cast<void>(mDevice->SetBlend(Platform::EB_Normal));
    static_cast<void>(mDevice->SetLinearFilter(false));
    mSceneOpen = true;
    gLinearFilterOn = false;
    return true;
}

// Ends the scene like InterruptScene and also empties the error text.
void D3DInterface::CloseScene()
{
    if (!mSceneOpen)
        return;
    InterruptScene();
    gD3DErrorText.clear();
}

// Ends an open scene; the next draw reopens one through EnsureScene.
void D3DInterface::InterruptScene()
{
    if (!mSceneOpen)
        return;
    if (mDevice)
        static_cast<void>(mDevice->EndScene());
    mSceneOpen = false;
}

// The scene ends before the device is released; every image's texture data is freed under the lock
// so PrepareImageTextures cannot register images meanwhile.
void D3DInterface::Cleanup()
{
    CloseScene();
    {
        auto lock = LockOf(mCritSect);
        for (MemoryImage* image : mImageSet) {
            delete image->mTextureData;
            image->mTextureData = nullptr;
        }
        mImageSet.clear();
    }
    mDevice.Reset();
    mDrawSurface.Reset();
}

// A failed switch leaves the mirror unchanged, so the next request retries.
void D3DInterface::SetLinearFilter(bool on)
{
    if (on == gLinearFilterOn)
        return;
    if (CheckDXError(mDevice->SetLinearFilter(on), on ? "SetTextureStageState LINEAR" : "SetTextureStageState Point"))
        return;
    gLinearFilterOn = on;
}

// Draw mode 1 blends additively, any other mode normally.
bool D3DInterface::StartDrawing(int32_t drawMode)
{
    if (!EnsureScene())
        return false;
    static_cast<void>(mDevice->SetBlend(drawMode == 1 ? Platform::EB_Additive : Platform::EB_Normal));
    return true;
}

// The image's textures are created or refreshed before blending is set.
bool D3DInterface::StartTextured(MemoryImage* image, int32_t drawMode)
{
    if (!image || !EnsureScene() || !PrepareImageTextures(image))
        return false;
    return StartDrawing(drawMode);
}

bool D3DInterface::SetTexture(Platform::Texture* texture, const char* callName)
{
    return !CheckDXError(mDevice->SetTexture(texture), callName);
}

// Only x, y, diffuse colour and u, v reach the device; z, rhw and specular are dropped.
bool D3DInterface::Draw(Platform::EPrimitive type, const TLVertex* vertices, int32_t count, const char* callName)
{
    std::vector<Platform::Vertex> out(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        out[static_cast<size_t>(i)] =
            Platform::Vertex{vertices[i].mX, vertices[i].mY, vertices[i].mDiffuse, vertices[i].mU, vertices[i].mV};
    return !CheckDXError(mDevice->DrawPrimitive(type, out.data(), count), callName);
}

void D3DInterface::Blt(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color,
                       int32_t drawMode, bool linear)
{
    if (!StartTextured(image, drawMode))
        return;
    SetLinearFilter(linear);
    uint32_t packed = color.ToInt();
    ForEachPiece(*image->mTextureData, srcRect, [&](const SPiecePart& p) {
        // The half-pixel shift lines texel centres up with pixel centres; e.g. x 10, srcRect.mX 32
        // and a part at source x 64 give left 41.5.
        float left = x + static_cast<float>(p.mX - srcRect.mX) - 0.5f;
        float top = y + static_cast<float>(p.mY - srcRect.mY) - 0.5f;
        float right = left + static_cast<float>(p.mWidth), bottom = top + static_cast<float>(p.mHeight);
        // Strip order top-left, bottom-left, top-right, bottom-right makes two triangles.
        TLVertex quad[4] = {MakeVertex(left, top, packed, p.mU1, p.mV1), MakeVertex(left, bottom, packed, p.mU1, p.mV2),
                            MakeVertex(right, top, packed, p.mU2, p.mV1), MakeVertex(right, bottom, packed, p.mU2, p.mV2)};
        if (SetTexture(p.mTexture, "SetTexture gTexture"))
            Draw(Platform::EP_TriangleStrip, quad, 4, "DrawPrimitive (Tri) 1");
    });
}

void D3DInterface::BltTransformed(const Matrix3& matrix, MemoryImage* image, const Rect* clipRect,
                                  const Color& color, int32_t drawMode, const Rect& srcRect, bool linear, float x,
                                  float y, bool centred)
{
    if (!StartTextured(image, drawMode))
        return;
    SetLinearFilter(linear);
    uint32_t packed = color.ToInt();
    // Centred drawing puts the rectangle's middle at the transform's origin and skips the
    // half-pixel shift.
    float originX = centred ? -static_cast<float>(srcRect.mWidth) / 2.0f : 0.0f;
    float originY = centred ? -static_cast<float>(srcRect.mHeight) / 2.0f : 0.0f;
    float shift = centred ? 0.0f : 0.5f;
    auto corner = [&](float lx, float ly, float u, float v) {
        float tx = 0, ty = 0;
        matrix.TransformPoint(lx, ly, tx, ty);
        return MakeVertex(tx + x - shift, ty + y - shift, packed, u, v);
    };
    ForEachPiece(*image->mTextureData, srcRect, [&](const SPiecePart& p) {
        float lx = originX + static_cast<float>(p.mX - srcRect.mX);
        float ly = originY + static_cast<float>(p.mY - srcRect.mY);
        float rx = lx + static_cast<float>(p.mWidth), by = ly + static_cast<float>(p.mHeight);
        TLVertex tl = corner(lx, ly, p.mU1, p.mV1), bl = corner(lx, by, p.mU1, p.mV2);
        TLVertex tr = corner(rx, ly, p.mU2, p.mV1), br = corner(rx, by, p.mU2, p.mV2);
        // Set when any transformed corner lies outside the clip rectangle, whose right and bottom
        // edges are exclusive.
        bool outside = false;
        if (clipRect) {
            for (const TLVertex* v : {&tl, &bl, &tr, &br}) {
                outside = outside || v->mX < static_cast<float>(clipRect->mX) ||
                          v->mX >= static_cast<float>(clipRect->mX + clipRect->mWidth) ||
                          v->mY < static_cast<float>(clipRect->mY) ||
                          v->mY >= static_cast<float>(clipRect->mY + clipRect->mHeight);
            }
        }
        if (!SetTexture(p.mTexture, "SetTexture gTexture"))
            return;
        if (outside) {
            // The clipper needs the corners in order around the quad, so here bottom-right comes
            // before top-right, unlike the strip.
            VertexList polygon;
            polygon.Append(tl);
            polygon.Append(bl);
            polygon.Append(br);
            polygon.Append(tr);
            if (ClipToRect(*clipRect, polygon))
                Draw(Platform::EP_TriangleFan, polygon.Data(), polygon.Count(), "DrawPrimitive (Tri) 2");
        } else {
            TLVertex quad[4] = {tl, bl, tr, br};
            Draw(Platform::EP_TriangleStrip, quad, 4, "DrawPrimitive (Tri) 3");
        }
    });
}

// A pure translation drawn with linear filtering.
void D3DInterface::BltF(MemoryImage* image, float x, float y, const Rect& srcRect, const Rect* clipRect,
                        const Color& color, int32_t drawMode)
{
    Matrix3 m;
    m.Translate(x, y);
    BltTransformed(m, image, clipRect, color, drawMode, srcRect, true, 0, 0, false);
}

void D3DInterface::BltMirror(MemoryImage* image, float x, float y, const Rect& srcRect, const Color& color,
                             int32_t drawMode)
{
    Matrix3 m;
    m.Translate(-static_cast<float>(srcRect.mWidth), 0);
    m.Scale(-1, 1);
    m.Translate(x, y);
    // Point filtering and no clipping.
    BltTransformed(m, image, nullptr, color, drawMode, srcRect, false, 0, 0, false);
}

void D3DInterface::StretchBlt(const Rect& srcRect, const Rect& destRect, MemoryImage* image, const Rect* clipRect,
                              const Color& color, int32_t drawMode, bool fastStretch, bool mirror)
{
    // An empty source rectangle returns early, before it could divide by zero.
    if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0)
        return;
    // Scale factors are destination over source size, e.g. 32 source pixels stretched to 64 give
    // 2.
    float sx = static_cast<float>(destRect.mWidth) / static_cast<float>(srcRect.mWidth);
    float sy = static_cast<float>(destRect.mHeight) / static_cast<float>(srcRect.mHeight);
    Matrix3 m;
    if (mirror) {
        m.Translate(-static_cast<float>(srcRect.mWidth), 0);
        m.Scale(-sx, sy);
    } else {
        m.Scale(sx, sy);
    }
    m.Translate(static_cast<float>(destRect.mX), static_cast<float>(destRect.mY));
    // Fast stretching uses point filtering, otherwise linear.
    BltTransformed(m, image, clipRect, color, drawMode, srcRect, !fastStretch, 0, 0, false);
}

void D3DInterface::BltRotated(MemoryImage* image, float x, float y, const Rect& srcRect, const Rect* clipRect,
                              const Color& color, int32_t drawMode, float rotCenterX, float rotCenterY, double rot)
{
    Matrix3 m;
    // Rotation turns around (rotCenterX, rotCenterY) in source space, then moves by (x, y).
    m.Translate(-rotCenterX, -rotCenterY);
    m.Rotate(static_cast<float>(rot));
    m.Translate(rotCenterX + x, rotCenterY + y);
    BltTransformed(m, image, clipRect, color, drawMode, srcRect, true, 0, 0, false);
}

void D3DInterface::BltTrianglesTex(const TriangleVertex (*triangles)[3], int32_t count, const Color& color,
                                   int32_t drawMode, MemoryImage* image, float tx, float ty, bool linear)
{
    if (!triangles || count <= 0 || !StartTextured(image, drawMode))
        return;
    SetLinearFilter(linear);
    const ImageTextures& textures = *image->mTextureData;
    uint32_t packed = color.ToInt();
    // A vertex colour of 0 takes the call's colour; u and v are scaled by mMaxTotalU and
    // mMaxTotalV into piece units.
    auto lit = [&](const TriangleVertex& t) {
        return MakeVertex(t.x + tx, t.y + ty, t.color != 0 ? t.color : packed, t.u * textures.mMaxTotalU,
                          t.v * textures.mMaxTotalV);
    };
    // With the whole image in one texture, triangles go out as lists of up to kTrianglesPerCall,
    // e.g. 250 triangles as 100, 100 and 50.
    if (textures.mMaxTotalU <= 1.0f && textures.mMaxTotalV <= 1.0f) {
        if (!SetTexture(textures.Piece(0, 0).mTexture.Get(), "SetTexture gTexture"))
            return;
        std::vector<TLVertex> batch;
        for (int32_t first = 0; first < count; first += kTrianglesPerCall) {
            int32_t n = std::min(kTrianglesPerCall, count - first);
            batch.clear();
            for (int32_t i = 0; i < n; ++i)
                for (const TriangleVertex& v : triangles[first + i])
                    batch.push_back(lit(v));
            Draw(Platform::EP_TriangleList, batch.data(), n * 3, "DrawPrimitive (TriList)");
        }
        return;
    }
    const ImageTexturePiece& first = textures.Piece(0, 0);
    for (int32_t t = 0; t < count; ++t) {
        TLVertex tri[3] = {lit(triangles[t][0]), lit(triangles[t][1]), lit(triangles[t][2])};
        float minU = std::min({tri[0].mU, tri[1].mU, tri[2].mU}), maxU = std::max({tri[0].mU, tri[1].mU, tri[2].mU});
        float minV = std::min({tri[0].mV, tri[1].mV, tri[2].mV}), maxV = std::max({tri[0].mV, tri[1].mV, tri[2].mV});
        // Non-finite coordinates would make the floor and ceil conversions undefined, so such a
        // triangle is skipped.
        if (!std::isfinite(minU) || !std::isfinite(maxU) || !std::isfinite(minV) || !std::isfinite(maxV))
            continue;
        // The triangle's u, v bounding box picks the pieces it overlaps, clamped to the grid; e.g.
        // u from 0.5 to 2.3 gives columns 0, 1 and 2.
        int c0 = std::max(0, static_cast<int>(std::floor(minU)));
        int c1 = std::min(textures.mColumns, static_cast<int>(std::ceil(maxU)));
        int r0 = std::max(0, static_cast<int>(std::floor(minV)));
        int r1 = std::min(textures.mRows, static_cast<int>(std::ceil(maxV)));
        for (int row = r0; row < r1; ++row) {
            for (int column = c0; column < c1; ++column) {
                const ImageTexturePiece& piece = textures.Piece(column, row);
                // In the last column or row u and v are rescaled by first size over this piece's
                // size; e.g. 256-texel pieces and a 64-texel last piece map u 3.25 to 0.25 × 4 =
                // 1.
                float su = column == textures.mColumns - 1 && piece.mWidth > 0
                               ? static_cast<float>(first.mWidth) / static_cast<float>(piece.mWidth)
                               : 1.0f;
                float sv = row == textures.mRows - 1 && piece.mHeight > 0
                               ? static_cast<float>(first.mHeight) / static_cast<float>(piece.mHeight)
                               : 1.0f;
                VertexList polygon;
                for (TLVertex v : tri) {
                    v.mU = (v.mU - static_cast<float>(column)) * su;
                    v.mV = (v.mV - static_cast<float>(row)) * sv;
                    polygon.Append(v);
                }
                // Cuts the triangle to this piece's unit square; fewer than 3 remaining vertices
                // means the piece is not covered.
                ClipUV(polygon);
                if (polygon.Count() >= 3 && SetTexture(piece.mTexture.Get(), "SetTexture gTexture"))
                    Draw(Platform::EP_TriangleFan, polygon.Data(), polygon.Count(), "DrawPrimitive (Tri) 4");
            }
        }
    }
}

bool D3DInterface::DrawLine(int32_t drawMode, double x1, double y1, double x2, double y2, const Color& color)
{
    if (!StartDrawing(drawMode) || !SetTexture(nullptr, "SetTexture NULL"))
        return false;
    uint32_t packed = color.ToInt();
    // A third vertex half a pixel beyond the end point extends the strip by one short segment.
    TLVertex line[3] = {MakeVertex(static_cast<float>(x1), static_cast<float>(y1), packed, 0, 0),
                        MakeVertex(static_cast<float>(x2), static_cast<float>(y2), packed, 0, 0),
                        MakeVertex(static_cast<float>(x2 + 0.5), static_cast<float>(y2 + 0.5), packed, 0, 0)};
    return Draw(Platform::EP_LineStrip, line, 3, "DrawPrimitive (Line)");
}

bool D3DInterface::FillRect(const Color& color, const Rect& rect, int32_t drawMode)
{
    if (!StartDrawing(drawMode) || !SetTexture(nullptr, "SetTexture NULL"))
        return false;
    uint32_t packed = color.ToInt();
    // The same half-pixel shift as Blt keeps the fill on whole pixels.
    float left = static_cast<float>(rect.mX) - 0.5f, top = static_cast<float>(rect.mY) - 0.5f;
    float right = left + static_cast<float>(rect.mWidth), bottom = top + static_cast<float>(rect.mHeight);
    TLVertex quad[4] = {MakeVertex(left, top, packed, 0, 0), MakeVertex(left, bottom, packed, 0, 0),
                        MakeVertex(right, top, packed, 0, 0), MakeVertex(right, bottom, packed, 0, 0)};
    return Draw(Platform::EP_TriangleStrip, quad, 4, "DrawPrimitive (Rect)");
}

bool D3DInterface::FillPoly(const Color& color, const Point* points, int32_t count, const Rect* clipRect,
                            int32_t drawMode, int32_t tx, int32_t ty)
{
    // Fewer than 3 points cannot form a fan and count as failure.
    if (!points || count < 3)
        return false;
    if (!StartDrawing(drawMode) || !SetTexture(nullptr, "SetTexture NULL"))
        return false;
    uint32_t packed = color.ToInt();
    VertexList polygon;
    for (int32_t i = 0; i < count; ++i)
        polygon.Append(MakeVertex(static_cast<float>(points[i].mX + tx), static_cast<float>(points[i].mY + ty),
                                  packed, 0, 0));
    if (clipRect) {
        // Nothing left after clipping is not an error, so true is returned without drawing.
        if (!ClipToRect(*clipRect, polygon))
            return true;
        return Draw(Platform::EP_TriangleFan, polygon.Data(), polygon.Count(), "DrawPrimitive (FillPoly)");
    }
    return Draw(Platform::EP_TriangleFan, polygon.Data(), polygon.Count(), "DrawPrimitive (FillPoly)");
}

// Texture data is created on first use and registered under the lock, so Cleanup can free it; a
// new size, changed bits, changed flags or no format yet causes an upload.
bool D3DInterface::PrepareImageTextures(MemoryImage* image)
{
    if (!image || !mDevice)
        return false;
    if (!image->mTextureData) {
        image->mTextureData = new ImageTextures();
        auto lock = LockOf(mCritSect);
        mImageSet.insert(image);
    }
    ImageTextures& textures = *image->mTextureData;
    if (textures.mPixelFormat == Platform::ETF_None || textures.mWidth != image->mWidth ||
        textures.mHeight != image->mHeight || textures.mBitsChangedCount != image->mBitsChangedCount ||
        textures.mImageFlags != image->mTextureFlags) {
        if (!Upload(image, textures))
            return false;
    }
    if (image->mPurgeBits)
        image->PurgeBits();
    // True only when a usable texture format was chosen.
    return textures.mPixelFormat != Platform::ETF_None;
}

bool D3DInterface::Upload(MemoryImage* image, ImageTextures& textures)
{
    using namespace Platform;
    // Software buffers go and pending bits are committed before the bits are read.
    image->DeleteSWBuffers();
    image->CommitBits();
    const int width = image->mWidth, height = image->mHeight;
    if (width <= 0 || height <= 0)
        return false;
    const bool palettised = image->IsPalettised();
    uint32_t format = ChooseTextureFormat(image->mHasAlpha || image->mHasTrans, palettised, image->mTextureFlags,
                                          gSupportedTextureFormats);
    RefPtr<TexturePalette> palette;
    if (format == ETF_Palette8) {
        TexturePalette* raw = nullptr;
        if (Succeeded(mDevice->CreatePalette(image->mColorTable.get(), &raw))) {
            palette = RefPtr<TexturePalette>(raw);
        } else {
            // The device cannot make palettes: never ask again, and choose as for an image without one.
            gSupportedTextureFormats &= ~static_cast<uint32_t>(ETF_Palette8);
            format = ChooseTextureFormat(image->mHasAlpha || image->mHasTrans, palettised, image->mTextureFlags,
                                         gSupportedTextureFormats);
        }
    }
    // The piece layout is rebuilt, and old textures released, only when size, format or flags
    // changed or there are no pieces yet; otherwise existing textures are refilled.
    if (textures.mWidth != width || textures.mHeight != height || textures.mPixelFormat != format ||
        textures.mImageFlags != image->mTextureFlags || textures.mPieces.empty()) {
        textures.ReleaseTextures();
        textures.mPixelFormat = format;
        textures.mImageFlags = image->mTextureFlags;
        textures.Layout(width, height, image->mTextureFlags);
    }
    textures.mPalette = palette;
    // The memory count starts at 1024 when there is a palette, then each piece adds width × height
    // × bytes per texel.
    textures.mTexMemSize = palette ? 1024 : 0;
    const uint32_t* bits = palettised ? nullptr : image->GetBits();
    const uint8_t* indices = palettised ? image->mColorIndices.get() : nullptr;
    const int bpp = TextureBytesPerTexel(format);
    for (int row = 0; row < textures.mRows; ++row) {
        for (int column = 0; column < textures.mColumns; ++column) {
            ImageTexturePiece& piece =
                textures.mPieces[static_cast<size_t>(row) * static_cast<size_t>(textures.mColumns) +
                                 static_cast<size_t>(column)];
            // Pieces keep their textures across uploads; only missing ones are created.
            if (!piece.mTexture) {
                static_cast<void>(mDevice->SetTexture(nullptr));
                Texture* raw = nullptr;
                if (Failed(mDevice->CreateTexture(piece.mWidth, piece.mHeight, format, &raw))) {
                    // A creation failure marks the textures unusable, so PrepareImageTextures
                    // fails and the next call retries.
                    textures.mPixelFormat = ETF_None;
                    return false;
                }
                piece.mTexture = RefPtr<Texture>(raw);
                if (palette)
                    static_cast<void>(piece.mTexture->SetPalette(palette.Get()));
            }
            textures.mTexMemSize += static_cast<int64_t>(piece.mWidth) * piece.mHeight * bpp;
            const int x0 = column * textures.mPieceWidth, y0 = row * textures.mPieceHeight;
            SurfaceLock lock;
            // A piece that cannot be locked is skipped; the other pieces are still filled.
            if (CheckDXError(piece.mTexture->Lock(lock, DDLOCK_WRITEONLY | DDLOCK_WAIT), "Lock Texture"))
                continue;
            // Copies only what lies in both the image and the locked texture; e.g. width 300 with
            // 256-wide pieces leaves cw = min(44, lock.width) for the second column.
            const int cw = std::min(width - x0, lock.width), ch = std::min(height - y0, lock.height);
            // Writes the texel's low bytes first, bpp of them.
            auto put = [&](uint8_t* p, uint32_t texel) {
                for (int b = 0; b < bpp; ++b)
                    p[b] = static_cast<uint8_t>(texel >> (8 * b));
            };
            for (int y = 0; y < ch; ++y) {
                uint8_t* out = lock.bits + static_cast<ptrdiff_t>(y) * lock.pitch;
                size_t src = static_cast<size_t>(y0 + y) * static_cast<size_t>(width) + static_cast<size_t>(x0);
                for (int x = 0; x < cw; ++x, ++src) {
                    uint8_t index = indices ? indices[src] : 0;
                    uint32_t argb = indices ? image->mColorTable[index] : bits[src];
                    put(out + x * bpp, ArgbToTexel(format, argb, index));
                }
                // The texel after the last copied one repeats it, so filtering at the edge stays clean.
                if (cw > 0 && cw < lock.width)
                    std::copy_n(out + (cw - 1) * bpp, bpp, out + cw * bpp);
            }
            // Likewise the row after the last copied one repeats that row.
            if (ch > 0 && ch < lock.height)
                std::copy_n(lock.bits + static_cast<ptrdiff_t>(ch - 1) * lock.pitch, lock.pitch,
                            lock.bits + static_cast<ptrdiff_t>(ch) * lock.pitch);
            CheckDXError(piece.mTexture->Unlock(), "Texture Unlock");
        }
    }
    // Recording the size and change count makes later PrepareImageTextures calls skip the upload.
    textures.mWidth = width;
    textures.mHeight = height;
    textures.mBitsChangedCount = image->mBitsChangedCount;
    return true;
}

bool D3DInterface::ReadBackImageBits(MemoryImage* image, uint32_t* bits)
{
    using namespace Platform;
    // Reads back only textures that still match the image; the caller's buffer must hold width ×
    // height pixels.
    if (!image || !bits || !image->mTextureData)
        return false;
    const ImageTextures& textures = *image->mTextureData;
    if (textures.mPixelFormat == ETF_None || textures.mBitsChangedCount != image->mBitsChangedCount ||
        textures.mWidth != image->mWidth || textures.mHeight != image->mHeight)
        return false;
    uint32_t palette[256] = {};
    // The palette table stays zeroed when the textures have no palette.
    if (textures.mPalette)
        static_cast<void>(textures.mPalette->GetEntries(palette, 256));
    const int bpp = TextureBytesPerTexel(textures.mPixelFormat);
    for (int row = 0; row < textures.mRows; ++row) {
        for (int column = 0; column < textures.mColumns; ++column) {
            Texture* texture = textures.Piece(column, row).mTexture.Get();
            SurfaceLock lock;
            // A missing texture or a failed lock stops the read with false; rows already written
            // stay in the buffer.
            if (!texture || CheckDXError(texture->Lock(lock, DDLOCK_READONLY | DDLOCK_WAIT), "Lock Texture"))
                return false;
            const int x0 = column * textures.mPieceWidth, y0 = row * textures.mPieceHeight;
            const int cw = std::min(image->mWidth - x0, lock.width), ch = std::min(image->mHeight - y0, lock.height);
            for (int y = 0; y < ch; ++y) {
                const uint8_t* in = lock.bits + static_cast<ptrdiff_t>(y) * lock.pitch;
                uint32_t* out = bits + static_cast<size_t>(y0 + y) * static_cast<size_t>(image->mWidth) + x0;
                for (int x = 0; x < cw; ++x) {
                    uint32_t texel = 0;
                    for (int b = 0; b < bpp; ++b)
                        texel |= static_cast<uint32_t>(in[x * bpp + b]) << (8 * b);
                    out[x] = TexelToArgb(textures.mPixelFormat, texel, palette);
                }
            }
            CheckDXError(texture->Unlock(), "Texture Unlock");
        }
    }
    return true;
}

void D3DInterface::RemoveImage(MemoryImage* image)
{
    if (!image)
        return;
    // Frees the image's texture data and removes it from the set Cleanup walks.
    delete image->mTextureData;
    image->mTextureData = nullptr;
    auto lock = LockOf(mCritSect);
    mImageSet.erase(image);
}

}  // namespace Kit
