// The developer's debug keys: frame-rate and pointer overlays, video statistics, the profiler, the
// update multiplier and single steps, screenshots and the dump of every image with an HTML index.
#include "framework/app/kit_app_base.h"
#include "framework/app/marked_values.h"

#include "framework/app/perf_timer.h"
#include "framework/graphics/d3d_tester.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/image_textures.h"
#include "framework/graphics/sys_font.h"
#include "framework/imagelib/image_lib.h"
#include "framework/sound/sound_manager.h"
#include "framework/widgets/widget_manager.h"
#include "platform/clock.h"
#include "platform/d3d_device.h"
#include "platform/messages.h"
#include "platform/own_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>

namespace Kit {

namespace {

constexpr int kThumbSize = 64;  // pixels, both ways
constexpr int kOverlayWidth = 50;   // pixels
constexpr int kOverlayMargin = 10;  // pixels from the screen's right and bottom edges

// Renders one overlay text: white on opaque black at x = 2 on the font's baseline. The image and its
// font are made on first use; the image lives in its surface (no alpha, no transparency, volatile).
void RenderOverlayText(KitAppBase* app, std::unique_ptr<DDImage>& image, std::unique_ptr<Font>& font,
                       const std::string& text)
{
    // The font and image are created only while their pointers are empty, so later calls reuse
    // them and just repaint; the image size is fixed by the first call, and the text is clipped to
    // that rectangle.
    if (!font)
        font = std::make_unique<SysFont>(app, "Tahoma", 8, 0);
    if (!image) {
        image = std::make_unique<DDImage>(DDInterface::GetAppDisplay());
        // The height is the font's height plus 4 pixels of padding.
        image->Create(kOverlayWidth, font->GetHeight() + 4);
        image->SetImageMode(false, false);
        image->SetVolatile(true);
        image->PurgeBits();
    }
    Graphics g(image.get());
    g.mColor = Color(0, 0, 0, 255);
    // The whole image is filled first so that a shorter new text leaves nothing of the previous
    // one visible.
    g.FillRect(0, 0, image->GetWidth(), image->GetHeight());
    font->DrawString(&g, 2, font->GetAscent(), text, Color(255, 255, 255, 255),
                     Rect(0, 0, image->GetWidth(), image->GetHeight()));
}

// The memory an image holds, by kind, in bytes.
struct ImageMemory {
    // The image measured; every byte field below is estimated from its width, height and which
    // stores it has.
    MemoryImage* mImage = nullptr;
    // The sum of the other byte fields, filled in by MeasureImage and by the totals in DumpImages.
    int64_t mTotal = 0;
    int64_t mBits = 0;
    int64_t mPalette = 0;
    int64_t mSurface = 0;
    int64_t mTexture = 0;
    int64_t mNativeAlpha = 0;
    int64_t mRLAlpha = 0;
    int64_t mRLAdditive = 0;
};

// With n the pixel count, bits and a surface each count 4 bytes per pixel, the run-length stores 1
// per pixel, a palette n + 1024, and a texture its recorded size; for example a 100 x 50 image
// with bits and a surface totals 20,000 + 20,000 = 40,000 bytes.
ImageMemory MeasureImage(MemoryImage* image)
{
    ImageMemory m;
    m.mImage = image;
    // The width is widened to 64 bits before the multiply so that large dimensions do not overflow
    // int.
    int64_t n = static_cast<int64_t>(image->GetWidth()) * image->GetHeight();
    // The image counts as palettised only when both the colour table and the indices exist, and
    // this also changes the native-alpha estimate below.
    bool palettised = image->mColorTable && image->mColorIndices;
    if (image->mBits)
        m.mBits = 4 * n;
    // Only a DDImage can have a surface; for any other MemoryImage the cast yields null and the
    // surface stays 0.
    if (auto* dd = dynamic_cast<DDImage*>(image); dd && dd->mSurface)
        m.mSurface = 4 * n;
    if (palettised)
        m.mPalette = n + 1024;
    if (image->mNativeAlphaData)
        m.mNativeAlpha = palettised ? 1024 : 4 * n;
    if (image->mRLAlphaData)
        m.mRLAlpha = n;
    if (image->mRLAdditiveData)
        m.mRLAdditive = n;
    if (image->mTextureData)
        m.mTexture = image->mTextureData->mTexMemSize;
    m.mTotal = m.mBits + m.mSurface + m.mPalette + m.mNativeAlpha + m.mRLAlpha + m.mRLAdditive + m.mTexture;
    return m;
}

// The name the statistics give a texture format.
const char* TextureFormatName(uint32_t format)
{
    // Any other format returns an empty string, so its cell or statistics line shows no name.
    switch (format) {
    case Platform::ETF_A8R8G8B8:
        return "A8R8G8B8";
    case Platform::ETF_A4R4G4B4:
        return "A4R4G4B4";
    case Platform::ETF_R5G6B5:
        return "R5G6B5";
    case Platform::ETF_Palette8:
        return "Palette8";
    default:
        return "";
    }
}

// FormatThousands takes an int, so any value above INT32_MAX is shown as INT32_MAX.
std::string Thousands(int64_t value)
{
    return FormatThousands(static_cast<int>(std::min<int64_t>(value, INT32_MAX)));
}

// One table cell: the text, or a blank cell when the value is 0, false or empty.
std::string Cell(bool present, const std::string& text)
{
    // The callers build the text even when the cell ends up blank.
    return "<TD>" + (present ? text : std::string("&nbsp;")) + "</TD>\n";
}

}  // namespace

// Returns true only for F8, F10 and F11; Alt+R, F2, F3 and every other key return false, whatever
// was done.
bool KitAppBase::DebugKeyDown(int key)
{
    // Without a widget manager every modifier reads as up, so each key does its unmodified action.
    bool shift = mWidgetManager && mWidgetManager->IsKeyDown(Platform::VK_SHIFT);
    bool ctrl = mWidgetManager && mWidgetManager->IsKeyDown(Platform::VK_CONTROL);
    bool alt = mWidgetManager && mWidgetManager->IsKeyDown(Platform::VK_MENU);

    // Alt+R is tested before the switch, so an R held with Alt never reaches the key cases; when
    // the reparse fails, every key-down flag is cleared.
    if (key == 'R' && alt) {
        // Success is silent here: there is no system sound to play.
        if (!ReparseMarkedValues() && mWidgetManager)
            std::fill(std::begin(mWidgetManager->mKeyDown), std::end(mWidgetManager->mKeyDown), false);
        return false;
    }
    switch (key) {
    case Platform::VK_F1 + 1:  // F2
        // F2 toggles profiling: a press while profiling ends the run and shows its report in a
        // modal box.
        if (KitPerf::IsProfiling()) {
            KitPerf::FinishProfile();
            MsgBox(KitPerf::ProfileReport(), "Perf Results", 0);
            // The update backlog is cleared after the modal report and again before a new profile
            // starts, so that the time spent in either is not run as pending updates.
            ClearUpdateBacklog();
        } else {
            ClearUpdateBacklog();
            KitPerf::StartProfile();
        }
        return false;
    case Platform::VK_F1 + 2:  // F3
        // Shift+F3 moves to the next overlay mode and plain F3 shows or hides the overlays;
        // everything is marked dirty so that the area under the old overlay is redrawn.
        if (shift)
            mOverlays.StepMode();
        else
            mOverlays.ToggleShown();
        if (mWidgetManager)
            mWidgetManager->MarkAllDirty();
        // A shown frame counter restarts here, so it counts from this moment.
        if (mOverlays.mShowFPS)
            RestartFPSMeasurement();
        return false;
    case Platform::VK_F1 + 7:  // F8
        if (shift) {
            // Shift+F8 flips 3D mode. The display is fetched again after the switch, so the box
            // reports the mode the display now has, not the one asked for.
            DDInterface* display = DDInterface::GetAppDisplay();
            bool want3D = !(display && display->Is3D());
            Set3DMode(want3D, true);
            display = DDInterface::GetAppDisplay();
            MsgBox(StrFormat("3D-Mode: %s", display && display->Is3D() ? "ON" : "OFF"), "Mode Switch", 0);
        } else {
            ShowVideoStats();
        }
        return true;
    // Ctrl+F10 toggles slow motion, Shift+F10 leaves step mode and drops pending updates, and
    // plain F10 steps one update; Ctrl wins when both modifiers are down.
    case Platform::VK_F10:
        if (ctrl) {
            mClock.ToggleSlowMotion();
        } else if (shift) {
            mClock.SetStepMode(LoopClock::STEP_OFF);
            ClearUpdateBacklog();
        } else {
            mClock.SetStepMode(LoopClock::STEP_ONE);
        }
        return true;
    case Platform::VK_F11:
        if (shift)
            DumpImages();
        else
            TakeScreenshot();
        return true;
    default:
        return false;
    }
}

void KitAppBase::RestartFPSMeasurement()
{
    mOverlays.Restart(Platform::PerformanceCounter());
}

int KitAppBase::CountFPSFrame()
{
    return mOverlays.CountFrame(Platform::PerformanceCounter());
}

// Mode 1 shows the last mouse position instead of the frame rate, for example "320,240". Any other
// mode calls CountFPSFrame with the current counter and shows what it returns.
std::string KitAppBase::GetFPSText()
{
    if (mOverlays.mOverlayMode == 1) {
        int x = mWidgetManager ? mWidgetManager->mLastMouseX : 0;
        int y = mWidgetManager ? mWidgetManager->mLastMouseY : 0;
        return StrFormat("%d,%d", x, y);
    }
    return StrFormat("FPS: %d", CountFPSFrame());
}

std::string KitAppBase::GetDemoTimeText() const
{
    // The time left is the updates remaining times the frame time; for example, 600 updates left
    // at a frame time of 10 hands 6000 to DemoTimeText.
    return DebugOverlays::DemoTimeText((mDemo.Length() - mClock.UpdateCount()) * mClock.FrameTime());
}

void KitAppBase::RenderOverlays()
{
    // Nothing is rendered while the overlays are hidden. Modes other than 0 and 1 skip the FPS
    // text but still redraw the demo time.
    if (!mOverlays.mShowFPS)
        return;
    if (mOverlays.mOverlayMode == 0 || mOverlays.mOverlayMode == 1)
        RenderOverlayText(this, mOverlays.mFPSImage, mOverlays.mFPSFont, GetFPSText());
    if (mDemo.IsPlaying()) {
        // About once a second of game time.
        uint32_t now = Platform::TickCount();
        // The interval shrinks as the multiplier grows: at 2x the text is redrawn every 500 ms of
        // real time, and a zero or negative multiplier falls back to 1000 ms.
        double interval = mClock.Multiplier() > 0.0 ? 1000.0 / mClock.Multiplier() : 1000.0;
        // The first draw happens at once. Unsigned subtraction keeps the elapsed time right when
        // the tick count wraps.
        if (!mOverlays.mDemoTimeDrawn || now - mOverlays.mLastDemoTimeDraw >= interval) {
            mOverlays.mDemoTimeDrawn = true;
            mOverlays.mLastDemoTimeDraw = now;
            RenderOverlayText(this, mOverlays.mDemoTimeImage, mOverlays.mDemoTimeFont, GetDemoTimeText());
        }
    }
}

void KitAppBase::DrawOverlayImages(Image* screen)
{
    // The FPS image is required, so the demo time is not drawn either until the FPS text has been
    // rendered once.
    if (!mOverlays.mShowFPS || !screen || !mOverlays.mFPSImage)
        return;
    Graphics g(screen);
    int fpsHeight = mOverlays.mFPSImage->GetHeight();
    // The FPS image goes in the bottom-right corner: on an 800 x 600 screen, a 50 x 16 image lands
    // at 740, 574.
    g.DrawImage(mOverlays.mFPSImage.get(), mScreen.mWidth - mOverlays.mFPSImage->GetWidth() - kOverlayMargin,
                mScreen.mHeight - fpsHeight - kOverlayMargin);
    // The demo time is stacked above the FPS image, with its bottom edge 5 pixels above the FPS
    // image's top.
    if (mDemo.IsPlaying() && mOverlays.mDemoTimeImage)
        g.DrawImage(mOverlays.mDemoTimeImage.get(),
                    mScreen.mWidth - mOverlays.mDemoTimeImage->GetWidth() - kOverlayMargin,
                    mScreen.mHeight - mOverlays.mDemoTimeImage->GetHeight() - fpsHeight - 15);
}

void KitAppBase::TakeScreenshot()
{
    DDInterface* display = DDInterface::GetAppDisplay();
    // Without a display or draw surface there is nothing to capture, and the folder is not
    // created.
    if (!display || !display->GetDrawSurface())
        return;
    // The folder is the program's own: a link planted in its place (or a file) takes no screenshot.
    const std::string base = GetAppDataFolder();
    if (!Platform::MakeOwnFolders(ToSystemPath(base), "_screenshots")) {
        DebugOutput("Cannot make the screenshot folder %s_screenshots: %s\n", base.c_str(), std::strerror(errno));
        return;
    }
    const std::string folder = base + "_screenshots/";

    int largest = 0;
    std::error_code ec;
    // If the folder cannot be listed, ec is set and the loop runs zero times, so numbering starts
    // at 1.
    for (const auto& entry : std::filesystem::directory_iterator(ToSystemPath(folder), ec)) {
        std::string name = entry.path().filename().string();
        int n = 0;
        char tail = 0;
        // The name must end in .png in any case, and sscanf must read both a number and a
        // character: "image12.png" gives n = 12 and tail 'g', while "imageX.png" is skipped.
        if (name.size() > 4 && Lower(name.substr(name.size() - 4)) == ".png" &&
            std::sscanf(name.c_str(), "image%d.pn%c", &n, &tail) == 2 && tail == 'g')
            largest = std::max(largest, n);
    }
    // The number is the one after the largest, not the first gap: with image1 and image7 present,
    // this writes image8.png.
    const std::string file = "_screenshots/image" + std::to_string(largest + 1) + ".png";

    // The draw surface is taken from the display while a temporary image reads it, so that the image
    // reads the surface even where the display would refuse to lock its own draw surface.
    std::unique_ptr<ImageLib::Image> picture;
    {
        // The display's critical section is held across both swaps, so code that takes the same
        // lock never finds the display without its surface.
        AutoCrit lock(display->GetCritSect());
        Platform::RefPtr<Platform::Surface> surface = display->SwapDrawSurface({});
        DDImage temp(display);
        temp.SetSurface(surface);
        // GetBits may return null; then no picture is made and nothing is written.
        if (uint32_t* bits = temp.GetBits()) {
            picture = std::make_unique<ImageLib::Image>(temp.GetWidth(), temp.GetHeight());
            std::copy(bits, bits + static_cast<size_t>(temp.GetWidth()) * temp.GetHeight(), picture->GetBits());
        }
        // The surface is detached from temp before temp is destroyed and is then handed back,
        // which leaves the display as it was.
        temp.SetSurface(nullptr);
        display->SwapDrawSurface(std::move(surface));
    }
    if (picture) {
        if (!ImageLib::WriteOwnPNGImage(base, file, *picture))
            DebugOutput("Cannot write the screenshot %s%s\n", base.c_str(), file.c_str());
        // The backlog is cleared only when a picture was captured.
        ClearUpdateBacklog();
    }
}

void KitAppBase::DumpImages()
{
    std::string base = GetAppDataFolder();
    std::string folder = base + "_dump";
    // A first dump finds no folder to remove.
    static_cast<void>(RemoveFolderTree(folder));
    // Created again until the creation fails, which is normally the second try (the folder exists).
    std::error_code ec;
    while (std::filesystem::create_directory(ToSystemPath(folder), ec))
        Platform::SleepMs(100);

    // Without the index file nothing is dumped, not even the images.
    FILE* html = std::fopen(ToSystemPath(base + "_dump\\imagelist.html").c_str(), "w");
    if (!html)
        return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    char when[64] = "";
    // If the local time cannot be had, the heading stays empty.
    if (localtime_r(&now, &local))
        asctime_r(&local, when);
    std::fprintf(html, "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>%s</B></FONT><BR>", when);

    std::vector<ImageMemory> images;
    for (MemoryImage* image : GetMemoryImages())
        images.push_back(MeasureImage(image));
    // Images are sorted by largest total first; stable_sort keeps equal totals in GetMemoryImages
    // order, and this order also fixes their file numbers.
    std::stable_sort(images.begin(), images.end(),
                     [](const ImageMemory& a, const ImageMemory& b) { return a.mTotal > b.mTotal; });
    // The sum's mImage stays null; only its byte fields are used.
    ImageMemory sum;
    for (const ImageMemory& m : images) {
        sum.mTotal += m.mTotal;
        sum.mBits += m.mBits;
        sum.mPalette += m.mPalette;
        sum.mSurface += m.mSurface;
        sum.mTexture += m.mTexture;
        sum.mNativeAlpha += m.mNativeAlpha;
        sum.mRLAlpha += m.mRLAlpha;
        sum.mRLAdditive += m.mRLAdditive;
    }
    std::fprintf(html, "Total Image Allocation: %s bytes<BR>", Thousands(sum.mTotal).c_str());
    std::fprintf(html, "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>");

    int index = 0;
    for (const ImageMemory& m : images) {
        MemoryImage* image = m.mImage;
        // Files are numbered by sorted position, so img0000.png is the largest image.
        std::string img = StrFormat("img%04d.png", index);
        std::string thumb = StrFormat("thumb%04d.jpg", index);
        ++index;
        std::string row = "<TR>\n";
        // The thumbnail links to the full-size PNG.
        row += "<TD><A HREF=" + img + "><IMG SRC=" + thumb + " WIDTH=" + std::to_string(kThumbSize) +
               " HEIGHT=" + std::to_string(kThumbSize) + "></A></TD>\n";
        row += "<TD ALIGN=RIGHT>" +
               StrFormat("%d x %d<BR>%s bytes", image->GetWidth(), image->GetHeight(), Thousands(m.mTotal).c_str()) +
               "</TD>\n";
        row += Cell(m.mBits != 0, "mBits<BR>" + Thousands(m.mBits));
        row += Cell(m.mPalette != 0, "Palletized<BR>" + Thousands(m.mPalette));
        row += Cell(m.mSurface != 0, "DDSurface<BR>" + Thousands(m.mSurface));
        row += Cell(m.mTexture != 0, "Texture<BR>" + Thousands(m.mTexture) + "<BR>" +
                                         TextureFormatName(image->mTextureData ? image->mTextureData->mPixelFormat : 0));
        // The four flag cells show only a word when set and are blank otherwise.
        row += Cell(image->mIsVolatile, "Volatile");
        row += Cell(image->mForcedMode, "Forced");
        row += Cell(image->mHasAlpha, "HasAlpha");
        row += Cell(image->mHasTrans, "HasTrans");
        row += Cell(m.mNativeAlpha != 0, "NativeAlpha<BR>" + Thousands(m.mNativeAlpha));
        row += Cell(m.mRLAlpha != 0, "RLAlpha<BR>" + Thousands(m.mRLAlpha));
        row += Cell(m.mRLAdditive != 0, "RLAdditive<BR>" + Thousands(m.mRLAdditive));
        row += Cell(!image->mFilePath.empty(), image->mFilePath);
        row += "</TR>\n";
        std::fputs(row.c_str(), html);

        int w = image->GetWidth();
        int h = image->GetHeight();
        // An empty image, or one whose bits cannot be had, keeps its table row but gets no files.
        const uint32_t* bits = w > 0 && h > 0 ? image->GetBits() : nullptr;
        if (!bits)
            continue;
        ImageLib::Image copy(w, h);
        std::copy(bits, bits + static_cast<size_t>(w) * h, copy.GetBits());
        if (!ImageLib::WritePNGImage(base + "_dump\\" + img, copy))
            DebugOutput("Cannot write the image dump %s\n", img.c_str());
        ImageLib::Image small(kThumbSize, kThumbSize);
        // Nearest-neighbour sampling: thumbnail pixel (x, y) reads source pixel (x*w/64, y*h/64).
        // For a 256 x 128 image, pixel (10, 10) reads (40, 20); images smaller than 64 pixels are
        // stretched by repeating pixels.
        for (int y = 0; y < kThumbSize; ++y)
            for (int x = 0; x < kThumbSize; ++x)
                small.GetBits()[y * kThumbSize + x] = bits[(y * h / kThumbSize) * w + x * w / kThumbSize];
        if (!ImageLib::WriteJPEGImage(base + "_dump\\" + thumb, small))
            DebugOutput("Cannot write the image dump %s\n", thumb.c_str());
    }

    // The totals row follows the column order: the label sits under the thumbnails, then the
    // total, bits, palette, surface and texture, four blanks under the flag cells, the three alpha
    // sums, and a blank under the path.
    std::string totals = "<TR>\n<TD>Totals</TD>\n";
    for (int64_t v : {sum.mTotal, sum.mBits, sum.mPalette, sum.mSurface, sum.mTexture})
        totals += "<TD>" + Thousands(v) + "</TD>\n";
    for (int i = 0; i < 4; ++i)
        totals += "<TD>&nbsp;</TD>\n";
    for (int64_t v : {sum.mNativeAlpha, sum.mRLAlpha, sum.mRLAdditive})
        totals += "<TD>" + Thousands(v) + "</TD>\n";
    totals += "<TD>&nbsp;</TD>\n</TR>\n";
    std::fputs(totals.c_str(), html);
    std::fputs("</TABLE></CENTER></BODY></HTML>", html);
    std::fclose(html);
}

std::string KitAppBase::GetVideoStatsText()
{
    DDInterface* display = DDInterface::GetAppDisplay();
    // Recommended: the 3D test ran and reported neither a failure nor a warning; Supported: no failure.
    const D3DTester* tester = display ? display->Get3DTester() : nullptr;
    const char* verdict = "Unsupported";
    if (tester && tester->mFailureReason.empty())
        verdict = tester->mWarning.empty() ? "Recommended" : "Supported";
    std::string text = StrFormat("3D-Mode is %s (3D is %s on this system)\r\n\r\n",
                                 display && display->Is3D() ? "On" : "Off", verdict);
    text += StrFormat("Num Images: %d\r\n", static_cast<int>(GetMemoryImageCount()));
    text += StrFormat("Num Sounds: %d\r\n", mSoundManager ? mSoundManager->GetNumSounds() : 0);
    uint64_t total = 0;
    uint64_t available = 0;
    // On failure both values are zeroed, so the line reads 0/0.
    if (Platform::Failed(Platform::GetAvailableVideoMemory(&total, &available)))
        total = available = 0;
    // Used memory is total minus available, held at 0 when available exceeds total; for example,
    // 262,144 KB total with 65,536 KB available shows 196,608/262,144 KB.
    text += StrFormat("Video Memory: %s/%s KB\r\n",
                      Thousands(static_cast<int64_t>((total - std::min(available, total)) / 1024)).c_str(),
                      Thousands(static_cast<int64_t>(total / 1024)).c_str());
    // Textures and their bytes per format, in the order the statistics list them.
    const uint32_t formats[] = {Platform::ETF_A8R8G8B8, Platform::ETF_A4R4G4B4, Platform::ETF_R5G6B5,
                                Platform::ETF_Palette8};
    int64_t count[4] = {};
    int64_t bytes[4] = {};
    int64_t allBytes = 0;
    // An image with a texture in one of the four formats adds all its bytes to that format, but
    // adds to the count only its pieces that hold a texture; an image split into 4 pieces, 3 with
    // textures, adds 3.
    for (MemoryImage* image : GetMemoryImages()) {
        const ImageTextures* t = image->mTextureData;
        if (!t)
            continue;
        // The overall total also counts formats outside the four listed, so it can exceed the sum
        // of the per-format lines.
        allBytes += t->mTexMemSize;
        for (size_t i = 0; i < 4; ++i) {
            if (t->mPixelFormat != formats[i])
                continue;
            for (const ImageTexturePiece& piece : t->mPieces)
                count[i] += piece.mTexture ? 1 : 0;
            bytes[i] += t->mTexMemSize;
        }
    }
    // KB values are truncated by integer division.
    text += StrFormat("Texture Memory: %s KB\r\n", Thousands(allBytes / 1024).c_str());
    for (size_t i = 0; i < 4; ++i)
        text += StrFormat("%s: %d - %s KB\r\n", TextureFormatName(formats[i]), static_cast<int>(count[i]),
                          Thousands(bytes[i] / 1024).c_str());
    return text;
}

void KitAppBase::ShowVideoStats()
{
    // The box is modal and shows the same text that GetVideoStatsText returns.
    MsgBox(GetVideoStatsText(), "Video Stats", 0);
}

}  // namespace Kit
