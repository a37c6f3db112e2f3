// Records the 3D device's draw calls for one test: the device keeps none itself, so a test that wants
// to see what went through it installs this observer for as long as it looks.
#pragma once

#include "platform/d3d_test_hooks.h"

#include <vector>

namespace KitTest {

class ScopedDrawLog {
public:
    ScopedDrawLog()
    {
        Platform::GetD3DBackend().mDrawObserver = [this](const Platform::DrawCall& call) { mCalls.push_back(call); };
    }
    ~ScopedDrawLog() { Platform::GetD3DBackend().mDrawObserver = nullptr; }
    ScopedDrawLog(const ScopedDrawLog&) = delete;
    ScopedDrawLog& operator=(const ScopedDrawLog&) = delete;

    const std::vector<Platform::DrawCall>& Calls() const { return mCalls; }
    void Clear() { mCalls.clear(); }

private:
    std::vector<Platform::DrawCall> mCalls;
};

}  // namespace KitTest
