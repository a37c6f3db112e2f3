// The framework end to end in 3D mode: the real loop draws a sprite scene with text through the widget
// manager, the debug keys switch the display to 3D and back (Shift+F8) and show the video statistics
// (F8); the presented 3D frame must match the 2D one within a small tolerance. Headless on SDL's software
// renderer, and once more under a virtual X server on OpenGL where one is installed.
#include "app/loop_fixture.h"
#include "framework/graphics/dd_interface.h"
#include "framework/widgets/app_widget_port.h"
#include "framework/widgets/widget_manager.h"
#include "support/xvfb_run.h"

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_image.h"
#include "framework/graphics/graphics.h"
#include "framework/graphics/sys_font.h"
#include "framework/widgets/widget.h"
#include "platform/d3d_test_hooks.h"
#include "platform/message_box.h"
#include "support/image_compare.h"
#include "support/sprite_scene.h"
#include "support/draw_log.h"

#include <cstdlib>

namespace {

using Platform::Inject::PushKey;
constexpr int kF8 = Platform::VK_F1 + 7;

// The whole screen: the sprite scene, a line of system-font text (which closes the 3D scene) and more
// sprites over it (which open a new one).
class SceneWidget : public Kit::Widget {
public:
    explicit SceneWidget(Kit::ImageHost* host) : mFont(host, "Arial", 14) {}
    void Draw(Kit::Graphics* g) override
    {
        mScene.Draw(*g, 0);
        g->mFont = &mFont;
        g->mColor = Kit::Color(255, 255, 255, 255);
        g->DrawString("Score 12345", 20, 40);
        mScene.DrawTopLayer(*g);
        ++mDraws;
    }
    KitTest::SpriteScene mScene;
    Kit::SysFont mFont;
    int mDraws = 0;
};

// A checkerboard of one-pixel squares, black and white, drawn at twice its size with the context the widget
// manager hands over; keeps the context's 3D flag.
class StretchWidget : public Kit::Widget {
public:
    static constexpr int kChecks = 16;  // squares a side
    static constexpr int kLeft = 40;    // where the stretched picture lands, screen pixels
    static constexpr int kTop = 60;
    StretchWidget() : mChecks(std::make_unique<Kit::DDImage>())
    {
        mChecks->Create(kChecks, kChecks);
        uint32_t* bits = mChecks->GetBits();
        for (int y = 0; y < kChecks; ++y)
            for (int x = 0; x < kChecks; ++x)
                bits[y * kChecks + x] = (x + y) % 2 == 0 ? 0xFFFFFFFFu : 0xFF000000u;
        mChecks->BitsChanged();
    }
    void Draw(Kit::Graphics* g) override
    {
        mContextIs3D = g->mIs3D;
        g->PushState();
        g->mScaleX = 2;
        g->mScaleY = 2;
        g->DrawImage(mChecks.get(), kLeft / 2, kTop / 2, Kit::Rect(0, 0, kChecks, kChecks));
        g->PopState();
        ++mDraws;
    }
    std::unique_ptr<Kit::DDImage> mChecks;
    bool mContextIs3D = false;
    int mDraws = 0;
};

class Framework3DTest : public KitTest::LoopTest {
protected:
    void Start()
    {
        mApp = std::make_unique<KitTest::LoopApp>();
        mApp->InstallParts({.mWidgetManager = std::make_shared<Kit::WidgetManager>(mApp.get())});
        mApp->Screen().mTest3D = true;
        InitAndShow();
        mScene = new SceneWidget(mApp.get());
        mScene->Resize(0, 0, mApp->Screen().mWidth, mApp->Screen().mHeight);
        mApp->GetWidgetManager()->AddWidget(mScene);
        Chord({Platform::VK_CONTROL, Platform::VK_MENU}, 'D');  // debug keys on
    }
    void TearDown() override
    {
        if (mApp && mScene) {
            mApp->GetWidgetManager()->RemoveWidget(mScene);
            delete mScene;
        }
    }
    void Chord(std::initializer_list<int> held, int key)
    {
        for (int k : held)
            PushKey(mApp->GetMainWindow(), k, true);
        PushKey(mApp->GetMainWindow(), key, true);
        PushKey(mApp->GetMainWindow(), key, false);
        for (int k : held)
            PushKey(mApp->GetMainWindow(), k, false);
        Settle();
    }
    // Draws the scene again and returns the frame the window was shown.
    std::vector<uint32_t> Frame()
    {
        const int before = mScene->mDraws;
        mScene->MarkDirty();
        for (int i = 0; i < 200 && mScene->mDraws == before; ++i)
            Steps(1);
        EXPECT_GT(mScene->mDraws, before) << "the scene was not drawn";
        int w = 0, h = 0;
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(Platform::GetLastPresentedFrame(w, h, pixels));
        EXPECT_EQ(w, mApp->Screen().mWidth);
        EXPECT_EQ(h, mApp->Screen().mHeight);
        return pixels;
    }

    // Switches to 3D and back with the debug keys, comparing the frames and reading the statistics.
    void SwitchTo3DAndBack()
    {
        // A driver of a year the card rule trusts: the 3D test recommends 3D.
        Platform::GetD3DBackend().mDriverYear = 2005;
        std::vector<Platform::MessageBoxRequest> boxes;
        Platform::ScopedMessageBoxAnswerer answerer([&](const Platform::MessageBoxRequest& r) {
            boxes.push_back(r);
            return Platform::IDOK;
        });
        Start();
        ASSERT_FALSE(mApp->GetDisplay()->Is3D());
        const std::vector<uint32_t> frame2D = Frame();

        Chord({Platform::VK_SHIFT}, kF8);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, "Mode Switch");
        EXPECT_EQ(boxes[0].text, "3D-Mode: ON");
        ASSERT_TRUE(mApp->GetDisplay()->Is3D());
        KitTest::ScopedDrawLog drawLog;
        const std::vector<uint32_t> frame3D = Frame();
        EXPECT_GT(drawLog.Calls().size(), 50u) << "the scene did not go through the 3D device";
        EXPECT_TRUE(KitTest::MatchesPicture(frame3D.data(), frame2D.data(), mApp->Screen().mWidth,
                                            mApp->Screen().mHeight, "the 2D frame", mDir.Path() / "scene3d.actual.png",
                                            mDir.Path() / "scene3d.diff.png", KitTest::SImageTolerance{8, 0.005}));
        Kit::D3DInterface* d3d = mApp->GetDisplay()->GetD3DInterface();
        ASSERT_TRUE(d3d && d3d->mDevice);
        mUsedOpenGL = d3d->mDevice->UsesOpenGL();

        Chord({}, kF8);
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_EQ(boxes[1].caption, "Video Stats");
        const std::string& stats = boxes[1].text;
        EXPECT_EQ(stats.rfind("3D-Mode is On (3D is Recommended on this system)\r\n", 0), 0u) << stats;
        // The sprites with alpha have 32-bit textures, the opaque band 16-bit ones.
        EXPECT_EQ(stats.find("Texture Memory: 0 KB"), std::string::npos) << stats;
        EXPECT_EQ(stats.find("A8R8G8B8: 0 -"), std::string::npos) << stats;
        EXPECT_EQ(stats.find("R5G6B5: 0 -"), std::string::npos) << stats;

        Chord({Platform::VK_SHIFT}, kF8);
        ASSERT_EQ(boxes.size(), 3u);
        EXPECT_EQ(boxes[2].text, "3D-Mode: OFF");
        EXPECT_FALSE(mApp->GetDisplay()->Is3D());
        EXPECT_EQ(Frame(), frame2D) << "back in 2D the frame is the 2D one again";
    }

    // In 3D mode the widgets get a context that says so, and a stretched picture is filtered by the device:
    // the 2x checkerboard has grey between its black and white squares (in 2D it has none).
    void StretchIn3DBlends()
    {
        Platform::GetD3DBackend().mDriverYear = 2005;
        Platform::ScopedMessageBoxAnswerer answerer([](const Platform::MessageBoxRequest&) { return Platform::IDOK; });
        Start();
        auto* stretch = new StretchWidget;
        stretch->Resize(0, 0, mApp->Screen().mWidth, mApp->Screen().mHeight);
        mApp->GetWidgetManager()->AddWidget(stretch);
        // Counts the squares' pixels that are neither black nor white, inside the stretched picture.
        auto greys = [&](const std::vector<uint32_t>& frame) {
            int count = 0;
            for (int y = StretchWidget::kTop + 2; y < StretchWidget::kTop + 2 * StretchWidget::kChecks - 2; ++y)
                for (int x = StretchWidget::kLeft + 2; x < StretchWidget::kLeft + 2 * StretchWidget::kChecks - 2; ++x) {
                    const uint32_t red = frame[static_cast<size_t>(y) * static_cast<size_t>(mApp->Screen().mWidth) +
                                               static_cast<size_t>(x)] >> 16 & 0xFF;
                    count += red > 24 && red < 231 ? 1 : 0;
                }
            return count;
        };
        const std::vector<uint32_t> frame2D = Frame();
        EXPECT_FALSE(stretch->mContextIs3D);
        EXPECT_EQ(greys(frame2D), 0);

        Chord({Platform::VK_SHIFT}, kF8);
        ASSERT_TRUE(mApp->GetDisplay()->Is3D());
        stretch->MarkDirty();
        const std::vector<uint32_t> frame3D = Frame();
        EXPECT_TRUE(stretch->mContextIs3D);
        EXPECT_TRUE(Kit::Graphics(mApp->GetDisplay()->GetScreenImage()).mIs3D);
        EXPECT_GT(greys(frame3D), StretchWidget::kChecks * StretchWidget::kChecks)
            << "the stretched checkerboard is not blended";
        mUsedOpenGL = mApp->GetDisplay()->GetD3DInterface()->mDevice->UsesOpenGL();
        mApp->GetWidgetManager()->RemoveWidget(stretch);
        delete stretch;
    }

    SceneWidget* mScene = nullptr;
    bool mUsedOpenGL = false;
};

TEST_F(Framework3DTest, SoftwareRendererDrawsTheSceneAs2DDoes)
{
    Platform::GetD3DBackend().mRenderer = Platform::ERC_Software;
    SwitchTo3DAndBack();
    EXPECT_FALSE(mUsedOpenGL);
}

// Runs itself again under a virtual X server, where SDL's OpenGL renderer runs on Mesa.
TEST_F(Framework3DTest, OpenGLDrawsTheSceneAs2DDoes)
{
    if (!KitTest::UnderXvfb(mDir.Path(), "Framework3DTest.OpenGLDrawsTheSceneAs2DDoes", false))
        return;
    Platform::GetD3DBackend().mRenderer = Platform::ERC_OpenGL;
    if (!Platform::IsOpenGLAvailable())
        GTEST_SKIP() << "the X server offers no OpenGL";
    SwitchTo3DAndBack();
    EXPECT_TRUE(mUsedOpenGL);
}

// Under a virtual X server, where SDL's OpenGL renderer filters on Mesa.
TEST_F(Framework3DTest, OpenGLBlendsAStretchedPictureOnThe3DScreen)
{
    if (!KitTest::UnderXvfb(mDir.Path(), "Framework3DTest.OpenGLBlendsAStretchedPictureOnThe3DScreen", false))
        return;
    Platform::GetD3DBackend().mRenderer = Platform::ERC_OpenGL;
    if (!Platform::IsOpenGLAvailable())
        GTEST_SKIP() << "the X server offers no OpenGL";
    StretchIn3DBlends();
    EXPECT_TRUE(mUsedOpenGL);
}

}  // namespace
