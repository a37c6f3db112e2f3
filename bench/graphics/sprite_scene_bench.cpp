// Frame time of a game-like sprite scene (800 x 600: fill, 48 blended sprites, 16 additive glows, an
// opaque band, a stretched and a rotated sprite, lines), drawn and presented by the display: on the
// software path (2D), through the 3D device on SDL's software renderer, and through the 3D device on
// OpenGL. OpenGL needs a display server: run the program under xvfb-run (Mesa's llvmpipe) or on a
// desktop with SDL_VIDEODRIVER unset; without one that case reports that it was skipped.
#include <benchmark/benchmark.h>

#include "framework/graphics/d3d_interface.h"
#include "framework/graphics/dd_interface.h"
#include "framework/graphics/image_host.h"
#include "framework/graphics/memory_image.h"
#include "platform/d3d_test_hooks.h"
#include "platform/window.h"
#include "tests/support/sprite_scene.h"

#include <memory>

namespace {

enum EScenePath { ESP_Software2D, ESP_SoftwareRenderer3D, ESP_OpenGL3D };

// Routes the images' textures to the display's 3D back-end, as the application does.
class SceneHost : public Kit::ImageHost {
public:
    Kit::DDInterface* mDisplay = nullptr;
    bool IsDisplay3D() const override { return mDisplay && mDisplay->Is3D(); }
    bool ReadBackImageBits(Kit::MemoryImage* image, uint32_t* bits) override
    {
        return IsDisplay3D() && mDisplay->GetD3DInterface()->ReadBackImageBits(image, bits);
    }
    void RemoveImageTextures(Kit::MemoryImage* image) override
    {
        if (mDisplay)
            mDisplay->GetD3DInterface()->RemoveImage(image);
    }
};

void BM_SpriteSceneFrame(benchmark::State& state)
{
    const auto path = static_cast<EScenePath>(state.range(0));
    Platform::ResetD3DBackend();
    Platform::GetD3DBackend().mRenderer = path == ESP_OpenGL3D ? Platform::ERC_OpenGL : Platform::ERC_Software;
    if (path == ESP_OpenGL3D && !Platform::IsOpenGLAvailable()) {
        state.SkipWithError("no OpenGL here (run under xvfb-run or on a desktop)");
        return;
    }
    Platform::WindowCreateInfo info;
    info.className = "MainWindow";
    info.style = Platform::WS_POPUP;
    info.width = 800;
    info.height = 600;
    Platform::Window* window = Platform::Window::Create(info);
    if (!window) {
        state.SkipWithError("no window");
        return;
    }
    SceneHost host;
    Kit::ImageHost* previousHost = Kit::SetImageHost(&host);
    {
        Kit::DDInterface display;
        host.mDisplay = &display;
        Kit::DDInterface::SetAppDisplay(&display);
        display.Set3D(path != ESP_Software2D);
        if (display.Init(window, true) != 0) {
            state.SkipWithError(("display: " + display.GetErrorString()).c_str());
        } else {
            KitTest::SpriteScene scene;
            int frame = 0;
            for (auto _ : state) {
                Kit::Graphics g(display.GetScreenImage());
                scene.Draw(g, frame++);
                benchmark::DoNotOptimize(display.Redraw());
            }
            state.counters["fps"] = benchmark::Counter(static_cast<double>(frame), benchmark::Counter::kIsRate);
        }
        Kit::DDInterface::SetAppDisplay(nullptr);
        host.mDisplay = nullptr;
    }
    Kit::SetImageHost(previousHost);
    Platform::Window::Destroy(window);
    Platform::ResetD3DBackend();
}

BENCHMARK(BM_SpriteSceneFrame)
    ->ArgName("path")  // 0 software 2D, 1 3D on SDL's software renderer, 2 3D on OpenGL
    ->Arg(ESP_Software2D)
    ->Arg(ESP_SoftwareRenderer3D)
    ->Arg(ESP_OpenGL3D)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
