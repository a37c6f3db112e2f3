// Result codes of the display layer. They are the published numeric values of the DirectDraw results
// the framework names in its error texts: failures are 0x8876xxxx (facility 0x876) or the generic
// COM failures 0x8000xxxx / 0x8007xxxx.
#pragma once

#include <cstdint>

namespace Platform {

using HResult = int32_t;

constexpr HResult MakeDDResult(int code) { return static_cast<HResult>(0x88760000u | static_cast<uint32_t>(code)); }
constexpr bool Failed(HResult r) { return r < 0; }
constexpr bool Succeeded(HResult r) { return r >= 0; }

constexpr HResult DD_OK = 0;
constexpr HResult DDERR_GENERIC = static_cast<HResult>(0x80004005u);
constexpr HResult DDERR_UNSUPPORTED = static_cast<HResult>(0x80004001u);
constexpr HResult DDERR_OUTOFMEMORY = static_cast<HResult>(0x8007000Eu);
constexpr HResult DDERR_INVALIDPARAMS = static_cast<HResult>(0x80070057u);
constexpr HResult DDERR_INVALIDMODE = MakeDDResult(120);
constexpr HResult DDERR_INVALIDOBJECT = MakeDDResult(130);
constexpr HResult DDERR_INVALIDPIXELFORMAT = MakeDDResult(145);
constexpr HResult DDERR_INVALIDRECT = MakeDDResult(150);
constexpr HResult DDERR_NOEXCLUSIVEMODE = MakeDDResult(225);
constexpr HResult DDERR_OUTOFVIDEOMEMORY = MakeDDResult(380);
constexpr HResult DDERR_SURFACEBUSY = MakeDDResult(430);
constexpr HResult DDERR_SURFACELOST = MakeDDResult(450);
constexpr HResult DDERR_VERTICALBLANKINPROGRESS = MakeDDResult(537);
constexpr HResult DDERR_WASSTILLDRAWING = MakeDDResult(540);
constexpr HResult DDERR_NOTFLIPPABLE = MakeDDResult(582);
constexpr HResult DDERR_NOTLOCKED = MakeDDResult(584);

}  // namespace Platform
