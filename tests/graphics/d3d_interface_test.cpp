// The 3D back-end: texture piece layout and formats, upload and read-back, the draw calls it makes
// and the pixels they leave, and how a failed device call is recorded.
#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/image_textures.h"
#include "framework/graphics/memory_image.h"
#include "platform/d3d_test_hooks.h"
#include "platform/surface_test_hooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace Kit;
using Platform::ETF_A4R4G4B4;
using Platform::ETF_A8R8G8B8;
using Platform::ETF_Palette8;
using Platform::ETF_R5G6B5;

namespace {

// Routes the images' texture services to the back-end under test.
class TextureHost : public ImageHost {
public:
    // Drives D3DInterface on the test platform back-end. Platform hooks set the device caps and
    // failure codes, a draw log records every primitive, and the draw surface can be locked to
    // read its pixels. SetUp makes the DirectDraw object. StartDevice must run before anything
    // that uses mD3D: it sets caps, creates a 3D-capable offscreen surface, starts the device and
    // points the TextureHost at it. MemoryImage objects route their texture services through that
    // host. The fixture owns the images and frees them before the device, so image teardown still
    // reaches a live back-end. Several tests call the layout, format and texel helpers directly,
    // without a device.
    D3DInterface* mD3D = nullptr;
    bool IsDisplay3D() const override { return true; }
    bool ReadBackImageBits(MemoryImage* image, uint32_t* bits) override
    {
        // Without a back-end, read-back reports failure instead of filling the bits.
        return mD3D && mD3D->ReadBackImageBits(image, bits);
    }
    void RemoveImageTextures(MemoryImage* image) override
    {
        if (mD3D)
            mD3D->RemoveImage(image);
    }
};

// Device limits that StartDevice copies into the caps. By default pieces can be up to 1024 with
// aspect ratio 8, and the formats are the three non-palettised ones.
struct Limits {
    int mMax = 1024;
    int mAspect = 8;
    uint32_t mFormats = ETF_A8R8G8B8 | ETF_A4R4G4B4 | ETF_R5G6B5;
};

class D3DInterfaceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both back-ends are reset so that caps and failure codes set by an earlier test do not
        // carry over.
        Platform::ResetDisplayBackend();
        Platform::ResetD3DBackend();
        gD3DErrorText.clear();
        ASSERT_EQ(Platform::DirectDraw::Create(&mDD), Platform::DD_OK);
    }
    void TearDown() override
    {
        // Images go first, while mHost.mD3D still points at a live interface. Their
        // RemoveImageTextures call would otherwise reach a freed D3DInterface.
        for (auto& image : mImages)
            image.reset();
        mD3D.reset();
        // The DirectDraw object is released only after the interface that holds its surface is
        // gone.
        mDD->Release();
        Platform::ResetD3DBackend();
        Platform::ResetDisplayBackend();
        gD3DErrorText.clear();
    }
    void StartDevice(const Limits& limits = Limits(), int width = 64, int height = 64)
    {
        Platform::DeviceCaps& caps = Platform::GetD3DBackend().mCaps;
        // Minimum 1 and the given maximum, so only limits.mMax and the aspect ratio restrict piece
        // sizes.
        caps.mMaxTextureWidth = caps.mMaxTextureHeight = limits.mMax;
        caps.mMinTextureWidth = caps.mMinTextureHeight = 1;
        caps.mMaxTextureAspectRatio = limits.mAspect;
        caps.mTextureFormats = limits.mFormats;
        caps.mAlphaPalette = true;
        Platform::SurfaceDesc d;
        // The draw target is asked for as an offscreen surface usable by the 3D device, in the
        // requested size.
        d.caps = Platform::DDSCAPS_OFFSCREENPLAIN | Platform::DDSCAPS_3DDEVICE;
        d.width = width;
        d.height = height;
        d.hasPixelFormat = true;
        Platform::Surface* s = nullptr;
        ASSERT_EQ(mDD->CreateSurface(d, &s), Platform::DD_OK);
        mD3D = std::make_unique<D3DInterface>();
        mD3D->mDrawSurface = Platform::RefPtr<Platform::Surface>(s);
        // Every runtime error text the interface writes is collected, so a test can compare it
        // with gD3DErrorText.
        mD3D->mRuntimeErrorWriter = [this](const std::string& text) { mWritten.push_back(text); };
        ASSERT_TRUE(mD3D->InitDevice());
        // The host only forwards to the back-end once the device has started.
        mHost.mD3D = mD3D.get();
    }
    // Fills the pixels row by row from the callback, marks them changed and commits them. The
    // image stays owned by mImages, and the returned pointer is valid until the fixture drops it.
    MemoryImage* MakeImage(int w, int h, uint32_t (*pixel)(int x, int y))
    {
        auto image = std::make_unique<MemoryImage>(&mHost);
        image->Create(w, h);
        uint32_t* bits = image->GetBits();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                bits[y * w + x] = pixel(x, y);
        image->BitsChanged();
        image->CommitBits();
        mImages.push_back(std::move(image));
        return mImages.back().get();
    }
    // Reads one pixel of the draw surface as 4 bytes at row pitch. The alpha byte is masked off,
    // so comparisons are colour-only.
    uint32_t Target(int x, int y)
    {
        Platform::SurfaceLock l;
        EXPECT_EQ(mD3D->mDrawSurface->Lock(nullptr, l, Platform::DDLOCK_READONLY), Platform::DD_OK);
        uint32_t v = 0;
        std::memcpy(&v, l.bits + y * l.pitch + x * 4, 4);
        static_cast<void>(mD3D->mDrawSurface->Unlock());
        return v & 0xFFFFFFu;
    }

    Platform::DirectDraw* mDD = nullptr;
    TextureHost mHost;
    std::unique_ptr<D3DInterface> mD3D;
    std::vector<std::unique_ptr<MemoryImage>> mImages;
    std::vector<std::string> mWritten;
};

// True when every colour channel of a and b differs by at most tolerance.
bool Near(uint32_t a, uint32_t b, int tolerance)
{
    for (int shift : {0, 8, 16}) {
        // Example: 0x102030 against 0x182030 differs by 8 in red, so the check fails at tolerance
        // 7.
        int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

// Opaque test pattern: red is x * 7 mod 256, green y * 3 mod 256 and blue 0x40. For example (200,
// 2) gives red 120 and green 6.
uint32_t Opaque(int x, int y) { return 0xFF000000u | static_cast<uint32_t>(x * 7 % 256) << 16 | static_cast<uint32_t>(y * 3 % 256) << 8 | 0x40u; }

TEST_F(D3DInterfaceTest, PieceSizesFollowTheWasteRule)
{
    StartDevice();
    struct Case {
        int w, h;
        bool edge;
        uint32_t flags;
        int ew, eh;
    };
    // For 5000x3 the width is capped at 1024, and aspect ratio 8 then raises the height to 1024 /
    // 8 = 128.
    const Case cases[] = {
        {600, 100, false, 0, 64, 128},   {800, 190, false, 0, 256, 128},
        {800, 600, false, TextureFlag_MinSubdivide, 1024, 1024},
        {32, 24, true, 0, 32, 32},       {5000, 3, false, 0, 1024, 128},  // capped, then the aspect limit
        {800, 600, false, TextureFlag_Pieces64, 64, 64},
    };
    for (const Case& c : cases) {
        int w = c.w, h = c.h;
        // The size is changed in place: it goes in as the image size and comes out as the piece
        // size.
        ChooseTexturePieceSize(w, h, c.edge, c.flags);
        EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
    }
}

TEST_F(D3DInterfaceTest, GridLayoutOfAnImage)
{
    struct Case {
        const char* name;
        int aspect;
        uint32_t flags;
        int columns, rows, pw, ph;
        int lastColumnW, lastColumnH, lastRowW, lastRowH, cornerW, cornerH;
        float u;
    };
    // For 800x600 with 256x64 pieces: 800 - 3 * 256 leaves a 32-wide last column, and 600 - 9 * 64
    // leaves 24 rows, held in a 32-high piece. The total U is 800 / 256 = 3.125, and with a single
    // 1024 piece it is 800 / 1024 = 0.78125.
    const Case cases[] = {
        {"no flags", 8, 0, 4, 10, 256, 64, 32, 64, 256, 32, 32, 32, 3.125f},
        {"smallest subdivision", 8, TextureFlag_MinSubdivide, 1, 1, 1024, 1024, 1024, 1024, 1024, 1024, 1024,
         1024, 0.78125f},
        {"square pieces only", 1, 0, 4, 3, 256, 256, 256, 256, 256, 256, 256, 256, 3.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Layout reads these globals rather than a device, so each case sets them first.
        gMaxTextureWidth = gMaxTextureHeight = 1024;
        gMinTextureWidth = gMinTextureHeight = 1;
        gMaxTextureAspectRatio = c.aspect;
        ImageTextures t;
        t.Layout(800, 600, c.flags);
        EXPECT_EQ(t.mColumns, c.columns);
        EXPECT_EQ(t.mRows, c.rows);
        EXPECT_EQ(t.mPieceWidth, c.pw);
        EXPECT_EQ(t.mPieceHeight, c.ph);
        EXPECT_EQ(t.Piece(0, 0).mWidth, c.pw);
        // When there is only one row or only one column, the last piece in it is also the corner,
        // so the corner sizes apply.
        EXPECT_EQ(t.Piece(c.columns - 1, 0).mWidth, c.rows > 1 ? c.lastColumnW : c.cornerW);
        EXPECT_EQ(t.Piece(c.columns - 1, 0).mHeight, c.rows > 1 ? c.lastColumnH : c.cornerH);
        EXPECT_EQ(t.Piece(0, c.rows - 1).mWidth, c.columns > 1 ? c.lastRowW : c.cornerW);
        EXPECT_EQ(t.Piece(0, c.rows - 1).mHeight, c.columns > 1 ? c.lastRowH : c.cornerH);
        EXPECT_EQ(t.Piece(c.columns - 1, c.rows - 1).mWidth, c.cornerW);
        EXPECT_EQ(t.Piece(c.columns - 1, c.rows - 1).mHeight, c.cornerH);
        EXPECT_FLOAT_EQ(t.mMaxTotalU, c.u);
    }
}

TEST(TextureFormat, ChoiceFollowsContentFlagsAndDevice)
{
    const uint32_t all = ETF_A8R8G8B8 | ETF_A4R4G4B4 | ETF_R5G6B5 | ETF_Palette8;
    // A 16-bit display's device: no 32-bit textures.
    const uint32_t display16 = ETF_A4R4G4B4 | ETF_R5G6B5 | ETF_Palette8;
    // After a palette could not be made the palettised format is no longer offered.
    const uint32_t noPalette = all & ~static_cast<uint32_t>(ETF_Palette8);
    const uint32_t display16NoPalette = display16 & ~static_cast<uint32_t>(ETF_Palette8);
    struct Case {
        const char* name;
        bool alpha, table;
        uint32_t flags, offered, expected;
    };
    const Case cases[] = {
        {"opaque", false, false, 0, all, ETF_R5G6B5},
        {"opaque, 16-bit forbidden", false, false, TextureFlag_A8R8G8B8, all, ETF_A8R8G8B8},
        {"opaque without R5G6B5", false, false, 0, ETF_A8R8G8B8, ETF_A8R8G8B8},
        {"alpha", true, false, 0, all, ETF_A8R8G8B8},
        {"alpha, no A8R8G8B8", true, false, 0, ETF_A4R4G4B4 | ETF_R5G6B5, ETF_A4R4G4B4},
        {"alpha, prefers A4R4G4B4", true, false, TextureFlag_A4R4G4B4, all, ETF_A4R4G4B4},
        {"alpha, prefers A4R4G4B4 not offered", true, false, TextureFlag_A4R4G4B4, ETF_A8R8G8B8, ETF_A8R8G8B8},
        {"opaque, colour table", false, true, 0, all, ETF_Palette8},
        {"opaque, colour table, 16-bit forbidden", false, true, TextureFlag_A8R8G8B8, all, ETF_Palette8},
        {"opaque, colour table, no palette", false, true, 0, noPalette, ETF_R5G6B5},
        {"alpha, colour table", true, true, 0, all, ETF_Palette8},
        {"alpha, colour table, no palette", true, true, 0, noPalette, ETF_A8R8G8B8},
        {"16-bit display, opaque", false, false, 0, display16, ETF_R5G6B5},
        {"16-bit display, alpha", true, false, 0, display16, ETF_A4R4G4B4},
        {"16-bit display, opaque, colour table", false, true, 0, display16, ETF_Palette8},
        {"16-bit display, alpha, colour table", true, true, 0, display16, ETF_Palette8},
        {"16-bit display, opaque, colour table, no palette", false, true, 0, display16NoPalette, ETF_R5G6B5},
        {"16-bit display, alpha, colour table, no palette", true, true, 0, display16NoPalette, ETF_A4R4G4B4},
    };
    // The arguments are: has alpha, has a colour table, the image's texture flags and the formats
    // the device offers.
    for (const Case& c : cases)
        EXPECT_EQ(ChooseTextureFormat(c.alpha, c.table, c.flags, c.offered), c.expected) << c.name;
}

// An opaque image with a colour table: palettised where the device makes the palette, with its colours
// exact; where it cannot, R5G6B5 as for any opaque image, and palettes are not asked for again.
TEST_F(D3DInterfaceTest, OpaqueColourTableImageIsPalettisedOrFallsBackTo16Bit)
{
    // Each pass starts a new device and resets the back-end at its end, so the palette failure
    // from one pass cannot affect the other.
    for (const bool paletteFails : {false, true}) {
        SCOPED_TRACE(paletteFails ? "palette fails" : "palette made");
        // Palette creation returns this code, so DDERR_GENERIC makes palettised textures fail.
        Platform::GetD3DBackend().mPaletteFailure = paletteFails ? Platform::DDERR_GENERIC : Platform::DD_OK;
        Limits limits;
        limits.mFormats = ETF_A8R8G8B8 | ETF_A4R4G4B4 | ETF_R5G6B5 | ETF_Palette8;
        StartDevice(limits);
        auto owned = std::make_unique<MemoryImage>(&mHost);
        MemoryImage* image = owned.get();
        mImages.push_back(std::move(owned));
        // Built by hand so it carries a 256-entry colour table and 20 * 10 = 200 indices instead
        // of going through MakeImage.
        image->mWidth = 20;
        image->mHeight = 10;
        image->mColorTable.reset(new uint32_t[256]);
        for (uint32_t i = 0; i < 256; ++i)
            image->mColorTable[i] = 0xFF000000u | (i * 0x010203u & 0xFFFFFFu);
        image->mColorIndices.reset(new uint8_t[200]);
        for (int i = 0; i < 200; ++i)
            image->mColorIndices[i] = static_cast<uint8_t>(i * 7);
        image->mHasAlpha = false;
        image->mHasTrans = false;
        ASSERT_TRUE(mD3D->PrepareImageTextures(image));
        EXPECT_EQ(image->mTextureData->mPixelFormat, paletteFails ? ETF_R5G6B5 : ETF_Palette8);
        // The palettised format is removed from the supported set only after a failure.
        EXPECT_EQ((gSupportedTextureFormats & ETF_Palette8) != 0, !paletteFails);
        std::vector<uint32_t> back(200, 0);
        ASSERT_TRUE(mD3D->ReadBackImageBits(image, back.data()));
        // Pixel 13 holds index 13 * 7, so its expected colour is that table entry.
        const uint32_t expected = image->mColorTable[static_cast<uint8_t>(13 * 7)];
        // R5G6B5 keeps the top 5, 6 and 5 bits.
        EXPECT_EQ(back[13], paletteFails ? (expected & 0xFFF8FCF8u) : expected);
        // Images are dropped before the device, in the same order as TearDown.
        mImages.clear();
        mD3D.reset();
        Platform::ResetD3DBackend();
    }
}

TEST(TextureFormat, TexelConversionsKeepTheTopBits)
{
    // The top nibble of each channel is kept. On the way back, red, green and blue come out as
    // 0x20, 0x30 and 0x40.
    EXPECT_EQ(ArgbToTexel(ETF_A4R4G4B4, 0x1A2B3C4Du, 0), 0x1234u);
    EXPECT_EQ(TexelToArgb(ETF_A4R4G4B4, 0x1234u, nullptr), 0xFF203040u);
    // Red 0xFF keeps 11111, green 0x80 keeps 100000 and blue 0x40 keeps 01000, which packs to
    // 0xFC08. Unpacking gives 0xF8, 0x80 and 0x40.
    EXPECT_EQ(ArgbToTexel(ETF_R5G6B5, 0xFFFF8040u, 0), 0xFC08u);
    EXPECT_EQ(TexelToArgb(ETF_R5G6B5, 0xFC08u, nullptr), 0xFFF88040u);
    EXPECT_EQ(ArgbToTexel(ETF_A8R8G8B8, 0x12345678u, 0), 0x12345678u);
}

TEST_F(D3DInterfaceTest, ReadBackConvertsFromTheTextureFormat)
{
    Limits limits;
    limits.mFormats = ETF_A4R4G4B4;  // an image with alpha gets A4R4G4B4 without A8R8G8B8
    StartDevice(limits);
    // Every pixel has alpha 0x1A, so the image has alpha and gets the only offered format. It
    // reads back as the A4R4G4B4 round trip shown in the conversion test.
    MemoryImage* image = MakeImage(70, 3, [](int, int) { return 0x1A2B3C4Du; });
    ASSERT_TRUE(mD3D->PrepareImageTextures(image));
    EXPECT_EQ(image->mTextureData->mPixelFormat, ETF_A4R4G4B4);
    std::vector<uint32_t> back(70 * 3, 0);
    ASSERT_TRUE(mD3D->ReadBackImageBits(image, back.data()));
    for (uint32_t v : back)
        ASSERT_EQ(v, 0xFF203040u);
    // Pixels changed after the upload: the textures are older than the pixels.
    image->BitsChanged();
    // Read-back is refused once the pixels are newer than the textures.
    EXPECT_FALSE(mD3D->ReadBackImageBits(image, back.data()));
}

TEST_F(D3DInterfaceTest, ChangedPixelsAreUploadedIntoTheSameTextures)
{
    StartDevice();
    MemoryImage* image = MakeImage(300, 20, Opaque);
    ASSERT_TRUE(mD3D->PrepareImageTextures(image));
    // The texture of the second column, kept to show that the second upload reuses it instead of
    // making a new one.
    const Platform::Texture* first = image->mTextureData->Piece(1, 0).mTexture.Get();
    EXPECT_EQ(image->mTextureData->mPixelFormat, ETF_R5G6B5);
    // Index 299 is the last pixel of row 0, at x 299 ≥ 256, so it lies in piece column 1.
    image->GetBits()[299] = 0xFFFFFFFFu;
    image->BitsChanged();
    ASSERT_TRUE(mD3D->PrepareImageTextures(image));
    EXPECT_EQ(image->mTextureData->Piece(1, 0).mTexture.Get(), first);
    std::vector<uint32_t> back(300 * 20, 0);
    ASSERT_TRUE(mD3D->ReadBackImageBits(image, back.data()));
    // White through R5G6B5 loses its low bits: 0xF8, 0xFC, 0xF8.
    EXPECT_EQ(back[299], 0xFFF8FCF8u);
    // Removing the image drops its textures and its place in the set.
    mD3D->RemoveImage(image);
    EXPECT_EQ(image->mTextureData, nullptr);
    EXPECT_TRUE(mD3D->mImageSet.empty());
}

TEST_F(D3DInterfaceTest, PurgedImageReadsItsPixelsBackFromTheTextures)
{
    StartDevice();
    MemoryImage* image = MakeImage(40, 30, [](int x, int y) { return x == y ? 0x80FF0000u : 0xFF00FF00u; });
    // With mPurgeBits set, the CPU copy of the pixels is freed after upload, and GetBits has to
    // rebuild it from the textures.
    image->mPurgeBits = true;
    ASSERT_TRUE(mD3D->PrepareImageTextures(image));
    EXPECT_EQ(image->mBits, nullptr);
    const uint32_t* bits = image->GetBits();
    // Alpha 0x80 survives read-back, which a 16-bit opaque format would not keep.
    EXPECT_EQ(bits[0], 0x80FF0000u);
    EXPECT_EQ(bits[1], 0xFF00FF00u);
    // Index 41 in a 40-wide image is (1, 1), on the diagonal.
    EXPECT_EQ(bits[31 * 0 + 41], 0x80FF0000u);
}

TEST_F(D3DInterfaceTest, BltAcrossTwoPiecesDrawsTwoStripsAndTheImagesPixels)
{
    StartDevice(Limits(), 200, 40);
    MemoryImage* image = MakeImage(300, 20, Opaque);  // pieces 256 and 64 wide
    Platform::GetDrawLog().clear();
    // The source columns 200 to 300 cross the piece boundary at 256. That gives one strip 56 wide
    // and one 44 wide. Each vertex x is the destination x less 0.5, so the strips start at 9.5 and
    // 65.5.
    mD3D->Blt(image, 10, 5, Rect(200, 2, 100, 10), Color(255, 255, 255), 0, false);
    const auto& log = Platform::GetDrawLog();
    ASSERT_EQ(log.size(), 2u);
    for (const auto& call : log) {
        EXPECT_EQ(call.mType, Platform::EP_TriangleStrip);
        EXPECT_EQ(call.mCount, 4);
    }
    EXPECT_FLOAT_EQ(log[0].mVertices[0].mX, 9.5f);
    EXPECT_FLOAT_EQ(log[0].mVertices[2].mX, 9.5f + 56);
    EXPECT_FLOAT_EQ(log[1].mVertices[0].mX, 9.5f + 56);
    EXPECT_FLOAT_EQ(log[1].mVertices[2].mX, 9.5f + 100);
    // The scene is closed before the surface is read, so the draws are in its pixels.
    mD3D->CloseScene();
    // Opaque images become R5G6B5: compare at that precision.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 100; ++x)
            // The software rasteriser may round a texel coordinate down by one.
            ASSERT_TRUE(Near(Target(10 + x, 5 + y), Opaque(200 + x, 2 + y), 7) ||
                        (x > 0 && Near(Target(10 + x, 5 + y), Opaque(199 + x, 2 + y), 7)))
                << x << "," << y << ": " << std::hex << Target(10 + x, 5 + y);
    // The columns just left and right of the 100-wide destination stay 0.
    EXPECT_EQ(Target(9, 5), 0u);
    EXPECT_EQ(Target(110, 5), 0u);
}

TEST_F(D3DInterfaceTest, TrianglesOfOnePieceGoOutAHundredPerCall)
{
    StartDevice();
    MemoryImage* image = MakeImage(32, 32, Opaque);
    // 250 triangles, each with vertex 0 coloured 0 and vertex 1 with its own colour.
    std::vector<std::array<TriangleVertex, 3>> storage(250);
    for (auto& tri : storage) {
        tri[0] = {0, 0, 0, 0, 0};
        tri[1] = {8, 0, 1, 0, 0xFF112233u};
        tri[2] = {0, 8, 0, 1, 0};
    }
    // The vector of 3-vertex arrays is passed as the pointer-to-array form that BltTrianglesTex
    // takes.
    auto* triangles = reinterpret_cast<const TriangleVertex(*)[3]>(storage.data());
    Platform::GetDrawLog().clear();
    // 100 triangles per call gives 300 + 300 + 150 vertices. The translation (2, 3) moves vertex 1
    // from x 8 to x 10, and draw mode 1 shows up as the additive blend.
    mD3D->BltTrianglesTex(triangles, 250, Color(10, 20, 30, 40), 1, image, 2, 3, false);
    const auto& log = Platform::GetDrawLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].mCount, 300);
    EXPECT_EQ(log[1].mCount, 300);
    EXPECT_EQ(log[2].mCount, 150);
    EXPECT_EQ(log[0].mBlend, Platform::EB_Additive);
    EXPECT_EQ(log[0].mVertices[0].mColor, Color(10, 20, 30, 40).ToInt());  // colour 0 takes the call's
    EXPECT_EQ(log[0].mVertices[1].mColor, 0xFF112233u);
    EXPECT_FLOAT_EQ(log[0].mVertices[1].mX, 10.0f);
    EXPECT_FLOAT_EQ(log[0].mVertices[1].mU, 1.0f);
}

TEST_F(D3DInterfaceTest, TrianglesOverManyPiecesAreCutPerPiece)
{
    StartDevice(Limits(), 80, 80);
    MemoryImage* image = MakeImage(64, 64, Opaque);
    image->mTextureFlags = TextureFlag_Pieces64;
    // 130 pixels at 64 per piece need three columns, the last holding 2 pixels.
    MemoryImage* big = MakeImage(130, 64, Opaque);  // three 64-wide pieces per row
    big->mTextureFlags = TextureFlag_Pieces64;
    TriangleVertex tri[1][3] = {{{0, 0, 0, 0, 0}, {60, 0, 1, 0, 0}, {0, 30, 0, 1, 0}}};
    Platform::GetDrawLog().clear();
    mD3D->BltTrianglesTex(tri, 1, Color(255, 255, 255), 0, big, 0, 0, false);
    const auto& log = Platform::GetDrawLog();
    // Each piece's share of the triangle is drawn as its own fan. The U values are rescaled into
    // that piece, so they stay within 0 to 1.
    ASSERT_EQ(log.size(), 3u);  // u spans 0 .. 130/64 over three columns
    for (const auto& call : log) {
        EXPECT_EQ(call.mType, Platform::EP_TriangleFan);
        for (const auto& v : call.mVertices) {
            EXPECT_GE(v.mU, 0.0f);
            EXPECT_LE(v.mU, 1.0f);
        }
    }
    (void)image;
}

TEST_F(D3DInterfaceTest, FillsAndLines)
{
    StartDevice(Limits(), 16, 16);
    Point two[2] = {{0, 0}, {4, 4}};
    Platform::GetDrawLog().clear();
    // Two points cannot form a polygon: the call returns false and draws nothing.
    EXPECT_FALSE(mD3D->FillPoly(Color(255, 0, 0), two, 2, nullptr, 0, 0, 0));
    EXPECT_TRUE(Platform::GetDrawLog().empty());
    Point tri[3] = {{0, 0}, {30, 0}, {0, 30}};
    Rect clip(0, 0, 10, 10);
    // The 30-pixel triangle is cut to the 10x10 clip before drawing, so no vertex lies outside it.
    EXPECT_TRUE(mD3D->FillPoly(Color(255, 0, 0), tri, 3, &clip, 0, 1, 1));
    ASSERT_EQ(Platform::GetDrawLog().size(), 1u);
    for (const auto& v : Platform::GetDrawLog()[0].mVertices) {
        EXPECT_LE(v.mX, 10.0f);
        EXPECT_LE(v.mY, 10.0f);
    }
    // The rectangle covers x 12 to 13 and y 12 to 14, which the later reads of (13, 14) and (14,
    // 12) check.
    EXPECT_TRUE(mD3D->FillRect(Color(0, 0, 255), Rect(12, 12, 2, 3), 0));
    // The read of pixel (3, 14) is what checks this line.
    EXPECT_TRUE(mD3D->DrawLine(0, 1, 14, 6, 14, Color(0, 255, 0)));
    mD3D->CloseScene();
    EXPECT_EQ(Target(12, 12), 0x0000FFu);
    EXPECT_EQ(Target(13, 14), 0x0000FFu);
    EXPECT_EQ(Target(14, 12), 0u);
    EXPECT_EQ(Target(5, 5), 0xFF0000u);
    EXPECT_EQ(Target(3, 14), 0x00FF00u);
}

TEST_F(D3DInterfaceTest, AFailedDrawIsRecordedAndWritten)
{
    StartDevice();
    // Every draw primitive call now returns this code.
    Platform::GetD3DBackend().mDrawFailure = Platform::DDERR_SURFACELOST;
    EXPECT_FALSE(mD3D->DrawLine(0, 1, 1, 5, 5, Color(255, 255, 255)));
    // The recorded text names the call, the primitive type and the error code.
    EXPECT_EQ(gD3DErrorText, "DrawPrimitive (Line): DDERR_SURFACELOST");
    ASSERT_EQ(mWritten.size(), 1u);
    EXPECT_EQ(mWritten[0], gD3DErrorText);
    // Closing the frame's scene empties the text again.
    mD3D->CloseScene();
    EXPECT_TRUE(gD3DErrorText.empty());
}

TEST_F(D3DInterfaceTest, ATextureThatCannotBeMadeLeavesTheImageWithout)
{
    Limits limits;
    limits.mFormats = 0;  // the device takes no texture format at all
    StartDevice(limits);
    MemoryImage* image = MakeImage(8, 8, Opaque);
    // With no format offered, no texture can be made: preparation fails, Blt draws nothing and the
    // CPU pixels stay as they were.
    EXPECT_FALSE(mD3D->PrepareImageTextures(image));
    Platform::GetDrawLog().clear();
    mD3D->Blt(image, 0, 0, Rect(0, 0, 8, 8), Color(255, 255, 255), 0, false);
    EXPECT_TRUE(Platform::GetDrawLog().empty());
    EXPECT_EQ(image->GetBits()[0], Opaque(0, 0));  // the pixels are untouched
}

}  // namespace
