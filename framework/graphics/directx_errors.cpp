// Names of the DirectDraw, Direct3D and DirectSound result values, from their published numbers.
#include "framework/graphics/directx_errors.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace Kit {
namespace {

// A failure result: severity bit, facility in bits 16 to 26, code in the low 16 bits.
constexpr uint32_t kFacilityDirectDraw = 0x876;  // DirectDraw and Direct3D
// This facility is two above DirectDraw's, so each DirectSound result sorts after every DirectDraw
// and Direct3D one. For example, DSERR_ALLOCATED is 0x8878000A, while the highest Direct3D entry,
// code 2102 (0x836), is 0x88760836.
constexpr uint32_t kFacilityDirectSound = 0x878;
// Builds a failure value from the severity bit, the facility shifted up 16 bits and the code. For
// example, Failure(kFacilityDirectDraw, 450) = 0x80000000 | 0x08760000 | 0x1C2 = 0x887601C2. The
// code must stay below 0x10000 or it would spill into the facility; the codes used here go up to
// 2102. Being constexpr, it lets the table and its order check be built at compile time.
constexpr uint32_t Failure(uint32_t facility, uint32_t code) { return 0x80000000u | (facility << 16) | code; }

// One named result. The value is the full 32-bit result, not the code alone, so the same code
// under different facilities (10 for DirectDraw and for DirectSound) gives distinct entries.
struct SResultName {
    // Unsigned, so every failure (top bit set) compares above success values. As signed numbers
    // they would all be negative.
    uint32_t value;
    // A string literal with static storage, so the table needs no allocation.
    const char* name;
};

// Sorted by value. The shared COM results carry the one name each is reported with.
constexpr SResultName kNames[] = {
    {0x80004001u, "DDERR_UNSUPPORTED"},       // E_NOTIMPL
    {0x80004002u, "DSERR_NOINTERFACE"},       // E_NOINTERFACE
    {0x80004005u, "DSERR_GENERIC"},           // E_FAIL
    {0x80040110u, "DSERR_NOAGGREGATION"},     // CLASS_E_NOAGGREGATION
    {0x800401F0u, "DDERR_NOTINITIALIZED"},    // CO_E_NOTINITIALIZED
    {0x8007000Eu, "E_OUTOFMEMORY"},           // E_OUTOFMEMORY
    {0x80070057u, "DDERR_INVALIDPARAMS"},     // E_INVALIDARG
    {Failure(kFacilityDirectDraw, 5), "DDERR_ALREADYINITIALIZED"},
    {Failure(kFacilityDirectDraw, 10), "DDERR_CANNOTATTACHSURFACE"},
    {Failure(kFacilityDirectDraw, 20), "DDERR_CANNOTDETACHSURFACE"},
    {Failure(kFacilityDirectDraw, 40), "DDERR_CURRENTLYNOTAVAIL"},
    {Failure(kFacilityDirectDraw, 55), "DDERR_EXCEPTION"},
    {Failure(kFacilityDirectDraw, 90), "DDERR_HEIGHTALIGN"},
    {Failure(kFacilityDirectDraw, 95), "DDERR_INCOMPATIBLEPRIMARY"},
    {Failure(kFacilityDirectDraw, 100), "DDERR_INVALIDCAPS"},
    {Failure(kFacilityDirectDraw, 110), "DDERR_INVALIDCLIPLIST"},
    {Failure(kFacilityDirectDraw, 120), "DDERR_INVALIDMODE"},
    {Failure(kFacilityDirectDraw, 130), "DDERR_INVALIDOBJECT"},
    {Failure(kFacilityDirectDraw, 145), "DDERR_INVALIDPIXELFORMAT"},
    {Failure(kFacilityDirectDraw, 150), "DDERR_INVALIDRECT"},
    {Failure(kFacilityDirectDraw, 160), "DDERR_LOCKEDSURFACES"},
    {Failure(kFacilityDirectDraw, 170), "DDERR_NO3D"},
    {Failure(kFacilityDirectDraw, 180), "DDERR_NOALPHAHW"},
    {Failure(kFacilityDirectDraw, 181), "DDERR_NOSTEREOHARDWARE"},
    {Failure(kFacilityDirectDraw, 182), "DDERR_NOSURFACELEFT"},
    {Failure(kFacilityDirectDraw, 205), "DDERR_NOCLIPLIST"},
    {Failure(kFacilityDirectDraw, 210), "DDERR_NOCOLORCONVHW"},
    {Failure(kFacilityDirectDraw, 212), "DDERR_NOCOOPERATIVELEVELSET"},
    {Failure(kFacilityDirectDraw, 215), "DDERR_NOCOLORKEY"},
    {Failure(kFacilityDirectDraw, 220), "DDERR_NOCOLORKEYHW"},
    {Failure(kFacilityDirectDraw, 222), "DDERR_NODIRECTDRAWSUPPORT"},
    {Failure(kFacilityDirectDraw, 225), "DDERR_NOEXCLUSIVEMODE"},
    {Failure(kFacilityDirectDraw, 230), "DDERR_NOFLIPHW"},
    {Failure(kFacilityDirectDraw, 240), "DDERR_NOGDI"},
    {Failure(kFacilityDirectDraw, 250), "DDERR_NOMIRRORHW"},
    {Failure(kFacilityDirectDraw, 255), "DDERR_NOTFOUND"},
    {Failure(kFacilityDirectDraw, 260), "DDERR_NOOVERLAYHW"},
    {Failure(kFacilityDirectDraw, 270), "DDERR_OVERLAPPINGRECTS"},
    {Failure(kFacilityDirectDraw, 280), "DDERR_NORASTEROPHW"},
    {Failure(kFacilityDirectDraw, 290), "DDERR_NOROTATIONHW"},
    {Failure(kFacilityDirectDraw, 310), "DDERR_NOSTRETCHHW"},
    {Failure(kFacilityDirectDraw, 316), "DDERR_NOT4BITCOLOR"},
    {Failure(kFacilityDirectDraw, 317), "DDERR_NOT4BITCOLORINDEX"},
    {Failure(kFacilityDirectDraw, 320), "DDERR_NOT8BITCOLOR"},
    {Failure(kFacilityDirectDraw, 330), "DDERR_NOTEXTUREHW"},
    {Failure(kFacilityDirectDraw, 335), "DDERR_NOVSYNCHW"},
    {Failure(kFacilityDirectDraw, 340), "DDERR_NOZBUFFERHW"},
    {Failure(kFacilityDirectDraw, 350), "DDERR_NOZOVERLAYHW"},
    {Failure(kFacilityDirectDraw, 360), "DDERR_OUTOFCAPS"},
    {Failure(kFacilityDirectDraw, 380), "DDERR_OUTOFVIDEOMEMORY"},
    {Failure(kFacilityDirectDraw, 382), "DDERR_OVERLAYCANTCLIP"},
    {Failure(kFacilityDirectDraw, 384), "DDERR_OVERLAYCOLORKEYONLYONEACTIVE"},
    {Failure(kFacilityDirectDraw, 387), "DDERR_PALETTEBUSY"},
    {Failure(kFacilityDirectDraw, 400), "DDERR_COLORKEYNOTSET"},
    {Failure(kFacilityDirectDraw, 410), "DDERR_SURFACEALREADYATTACHED"},
    {Failure(kFacilityDirectDraw, 420), "DDERR_SURFACEALREADYDEPENDENT"},
    {Failure(kFacilityDirectDraw, 430), "DDERR_SURFACEBUSY"},
    {Failure(kFacilityDirectDraw, 435), "DDERR_CANTLOCKSURFACE"},
    {Failure(kFacilityDirectDraw, 440), "DDERR_SURFACEISOBSCURED"},
    {Failure(kFacilityDirectDraw, 450), "DDERR_SURFACELOST"},
    {Failure(kFacilityDirectDraw, 460), "DDERR_SURFACENOTATTACHED"},
    {Failure(kFacilityDirectDraw, 470), "DDERR_TOOBIGHEIGHT"},
    {Failure(kFacilityDirectDraw, 480), "DDERR_TOOBIGSIZE"},
    {Failure(kFacilityDirectDraw, 490), "DDERR_TOOBIGWIDTH"},
    {Failure(kFacilityDirectDraw, 510), "DDERR_UNSUPPORTEDFORMAT"},
    {Failure(kFacilityDirectDraw, 520), "DDERR_UNSUPPORTEDMASK"},
    {Failure(kFacilityDirectDraw, 521), "DDERR_INVALIDSTREAM"},
    {Failure(kFacilityDirectDraw, 537), "DDERR_VERTICALBLANKINPROGRESS"},
    {Failure(kFacilityDirectDraw, 540), "DDERR_WASSTILLDRAWING"},
    {Failure(kFacilityDirectDraw, 560), "DDERR_XALIGN"},
    {Failure(kFacilityDirectDraw, 561), "DDERR_INVALIDDIRECTDRAWGUID"},
    {Failure(kFacilityDirectDraw, 562), "DDERR_DIRECTDRAWALREADYCREATED"},
    {Failure(kFacilityDirectDraw, 563), "DDERR_NODIRECTDRAWHW"},
    {Failure(kFacilityDirectDraw, 564), "DDERR_PRIMARYSURFACEALREADYEXISTS"},
    {Failure(kFacilityDirectDraw, 565), "DDERR_NOEMULATION"},
    {Failure(kFacilityDirectDraw, 566), "DDERR_REGIONTOOSMALL"},
    {Failure(kFacilityDirectDraw, 567), "DDERR_CLIPPERISUSINGHWND"},
    {Failure(kFacilityDirectDraw, 568), "DDERR_NOCLIPPERATTACHED"},
    {Failure(kFacilityDirectDraw, 569), "DDERR_NOHWND"},
    {Failure(kFacilityDirectDraw, 570), "DDERR_HWNDSUBCLASSED"},
    {Failure(kFacilityDirectDraw, 571), "DDERR_HWNDALREADYSET"},
    {Failure(kFacilityDirectDraw, 572), "DDERR_NOPALETTEATTACHED"},
    {Failure(kFacilityDirectDraw, 573), "DDERR_NOPALETTEHW"},
    {Failure(kFacilityDirectDraw, 574), "DDERR_BLTFASTCANTCLIP"},
    {Failure(kFacilityDirectDraw, 575), "DDERR_NOBLTHW"},
    {Failure(kFacilityDirectDraw, 576), "DDERR_NODDROPSHW"},
    {Failure(kFacilityDirectDraw, 577), "DDERR_OVERLAYNOTVISIBLE"},
    {Failure(kFacilityDirectDraw, 579), "DDERR_INVALIDPOSITION"},
    {Failure(kFacilityDirectDraw, 580), "DDERR_NOTAOVERLAYSURFACE"},
    {Failure(kFacilityDirectDraw, 581), "DDERR_EXCLUSIVEMODEALREADYSET"},
    {Failure(kFacilityDirectDraw, 582), "DDERR_NOTFLIPPABLE"},
    {Failure(kFacilityDirectDraw, 583), "DDERR_CANTDUPLICATE"},
    {Failure(kFacilityDirectDraw, 584), "DDERR_NOTLOCKED"},
    {Failure(kFacilityDirectDraw, 585), "DDERR_CANTCREATEDC"},
    {Failure(kFacilityDirectDraw, 586), "DDERR_NODC"},
    {Failure(kFacilityDirectDraw, 587), "DDERR_WRONGMODE"},
    {Failure(kFacilityDirectDraw, 588), "DDERR_IMPLICITLYCREATED"},
    {Failure(kFacilityDirectDraw, 589), "DDERR_NOTPALETTIZED"},
    {Failure(kFacilityDirectDraw, 590), "DDERR_UNSUPPORTEDMODE"},
    {Failure(kFacilityDirectDraw, 591), "DDERR_NOMIPMAPHW"},
    {Failure(kFacilityDirectDraw, 592), "DDERR_INVALIDSURFACETYPE"},
    {Failure(kFacilityDirectDraw, 600), "DDERR_NOOPTIMIZEHW"},
    {Failure(kFacilityDirectDraw, 601), "DDERR_NOTLOADED"},
    {Failure(kFacilityDirectDraw, 602), "DDERR_NOFOCUSWINDOW"},
    {Failure(kFacilityDirectDraw, 620), "DDERR_DCALREADYCREATED"},
    {Failure(kFacilityDirectDraw, 630), "DDERR_NONONLOCALVIDMEM"},
    {Failure(kFacilityDirectDraw, 640), "DDERR_CANTPAGELOCK"},
    {Failure(kFacilityDirectDraw, 660), "DDERR_CANTPAGEUNLOCK"},
    {Failure(kFacilityDirectDraw, 680), "DDERR_NOTPAGELOCKED"},
    {Failure(kFacilityDirectDraw, 690), "DDERR_MOREDATA"},
    {Failure(kFacilityDirectDraw, 691), "DDERR_EXPIRED"},
    {Failure(kFacilityDirectDraw, 695), "DDERR_VIDEONOTACTIVE"},
    {Failure(kFacilityDirectDraw, 699), "DDERR_DEVICEDOESNTOWNSURFACE"},
    {Failure(kFacilityDirectDraw, 700), "D3DERR_BADMAJORVERSION"},
    {Failure(kFacilityDirectDraw, 701), "D3DERR_BADMINORVERSION"},
    {Failure(kFacilityDirectDraw, 705), "D3DERR_INVALID_DEVICE"},
    {Failure(kFacilityDirectDraw, 706), "D3DERR_INITFAILED"},
    {Failure(kFacilityDirectDraw, 707), "D3DERR_DEVICEAGGREGATED"},
    {Failure(kFacilityDirectDraw, 720), "D3DERR_TEXTURE_NO_SUPPORT"},
    {Failure(kFacilityDirectDraw, 721), "D3DERR_TEXTURE_CREATE_FAILED"},
    {Failure(kFacilityDirectDraw, 722), "D3DERR_TEXTURE_DESTROY_FAILED"},
    {Failure(kFacilityDirectDraw, 723), "D3DERR_TEXTURE_LOCK_FAILED"},
    {Failure(kFacilityDirectDraw, 724), "D3DERR_TEXTURE_UNLOCK_FAILED"},
    {Failure(kFacilityDirectDraw, 725), "D3DERR_TEXTURE_LOAD_FAILED"},
    {Failure(kFacilityDirectDraw, 726), "D3DERR_TEXTURE_SWAP_FAILED"},
    {Failure(kFacilityDirectDraw, 727), "D3DERR_TEXTURE_LOCKED"},
    {Failure(kFacilityDirectDraw, 728), "D3DERR_TEXTURE_NOT_LOCKED"},
    {Failure(kFacilityDirectDraw, 729), "D3DERR_TEXTURE_GETSURF_FAILED"},
    {Failure(kFacilityDirectDraw, 730), "D3DERR_MATRIX_CREATE_FAILED"},
    {Failure(kFacilityDirectDraw, 731), "D3DERR_MATRIX_DESTROY_FAILED"},
    {Failure(kFacilityDirectDraw, 732), "D3DERR_MATRIX_SETDATA_FAILED"},
    {Failure(kFacilityDirectDraw, 733), "D3DERR_MATRIX_GETDATA_FAILED"},
    {Failure(kFacilityDirectDraw, 734), "D3DERR_SETVIEWPORTDATA_FAILED"},
    {Failure(kFacilityDirectDraw, 735), "D3DERR_INVALIDCURRENTVIEWPORT"},
    {Failure(kFacilityDirectDraw, 736), "D3DERR_INVALIDPRIMITIVETYPE"},
    {Failure(kFacilityDirectDraw, 737), "D3DERR_INVALIDVERTEXTYPE"},
    {Failure(kFacilityDirectDraw, 738), "D3DERR_TEXTURE_BADSIZE"},
    {Failure(kFacilityDirectDraw, 739), "D3DERR_INVALIDRAMPTEXTURE"},
    {Failure(kFacilityDirectDraw, 740), "D3DERR_MATERIAL_CREATE_FAILED"},
    {Failure(kFacilityDirectDraw, 741), "D3DERR_MATERIAL_DESTROY_FAILED"},
    {Failure(kFacilityDirectDraw, 742), "D3DERR_MATERIAL_SETDATA_FAILED"},
    {Failure(kFacilityDirectDraw, 743), "D3DERR_MATERIAL_GETDATA_FAILED"},
    {Failure(kFacilityDirectDraw, 744), "D3DERR_INVALIDPALETTE"},
    {Failure(kFacilityDirectDraw, 745), "D3DERR_ZBUFF_NEEDS_SYSTEMMEMORY"},
    {Failure(kFacilityDirectDraw, 746), "D3DERR_ZBUFF_NEEDS_VIDEOMEMORY"},
    {Failure(kFacilityDirectDraw, 747), "D3DERR_SURFACENOTINVIDMEM"},
    {Failure(kFacilityDirectDraw, 750), "D3DERR_LIGHT_SET_FAILED"},
    {Failure(kFacilityDirectDraw, 751), "D3DERR_LIGHTHASVIEWPORT"},
    {Failure(kFacilityDirectDraw, 752), "D3DERR_LIGHTNOTINTHISVIEWPORT"},
    {Failure(kFacilityDirectDraw, 760), "D3DERR_SCENE_IN_SCENE"},
    {Failure(kFacilityDirectDraw, 761), "D3DERR_SCENE_NOT_IN_SCENE"},
    {Failure(kFacilityDirectDraw, 762), "D3DERR_SCENE_BEGIN_FAILED"},
    {Failure(kFacilityDirectDraw, 763), "D3DERR_SCENE_END_FAILED"},
    {Failure(kFacilityDirectDraw, 770), "D3DERR_INBEGIN"},
    {Failure(kFacilityDirectDraw, 771), "D3DERR_NOTINBEGIN"},
    {Failure(kFacilityDirectDraw, 780), "D3DERR_NOVIEWPORTS"},
    {Failure(kFacilityDirectDraw, 781), "D3DERR_VIEWPORTDATANOTSET"},
    {Failure(kFacilityDirectDraw, 782), "D3DERR_VIEWPORTHASNODEVICE"},
    {Failure(kFacilityDirectDraw, 783), "D3DERR_NOCURRENTVIEWPORT"},
    {Failure(kFacilityDirectDraw, 2048), "D3DERR_INVALIDVERTEXFORMAT"},
    {Failure(kFacilityDirectDraw, 2050), "D3DERR_COLORKEYATTACHED"},
    {Failure(kFacilityDirectDraw, 2060), "D3DERR_VERTEXBUFFEROPTIMIZED"},
    {Failure(kFacilityDirectDraw, 2061), "D3DERR_VBUF_CREATE_FAILED"},
    {Failure(kFacilityDirectDraw, 2062), "D3DERR_VERTEXBUFFERLOCKED"},
    {Failure(kFacilityDirectDraw, 2063), "D3DERR_VERTEXBUFFERUNLOCKFAILED"},
    {Failure(kFacilityDirectDraw, 2070), "D3DERR_ZBUFFER_NOTPRESENT"},
    {Failure(kFacilityDirectDraw, 2071), "D3DERR_STENCILBUFFER_NOTPRESENT"},
    {Failure(kFacilityDirectDraw, 2072), "D3DERR_WRONGTEXTUREFORMAT"},
    {Failure(kFacilityDirectDraw, 2073), "D3DERR_UNSUPPORTEDCOLOROPERATION"},
    {Failure(kFacilityDirectDraw, 2074), "D3DERR_UNSUPPORTEDCOLORARG"},
    {Failure(kFacilityDirectDraw, 2075), "D3DERR_UNSUPPORTEDALPHAOPERATION"},
    {Failure(kFacilityDirectDraw, 2076), "D3DERR_UNSUPPORTEDALPHAARG"},
    {Failure(kFacilityDirectDraw, 2077), "D3DERR_TOOMANYOPERATIONS"},
    {Failure(kFacilityDirectDraw, 2078), "D3DERR_CONFLICTINGTEXTUREFILTER"},
    {Failure(kFacilityDirectDraw, 2079), "D3DERR_UNSUPPORTEDFACTORVALUE"},
    {Failure(kFacilityDirectDraw, 2081), "D3DERR_CONFLICTINGRENDERSTATE"},
    {Failure(kFacilityDirectDraw, 2082), "D3DERR_UNSUPPORTEDTEXTUREFILTER"},
    {Failure(kFacilityDirectDraw, 2083), "D3DERR_TOOMANYPRIMITIVES"},
    {Failure(kFacilityDirectDraw, 2084), "D3DERR_INVALIDMATRIX"},
    {Failure(kFacilityDirectDraw, 2086), "D3DERR_CONFLICTINGTEXTUREPALETTE"},
    {Failure(kFacilityDirectDraw, 2100), "D3DERR_INVALIDSTATEBLOCK"},
    {Failure(kFacilityDirectDraw, 2101), "D3DERR_INBEGINSTATEBLOCK"},
    {Failure(kFacilityDirectDraw, 2102), "D3DERR_NOTINBEGINSTATEBLOCK"},
    {Failure(kFacilityDirectSound, 10), "DSERR_ALLOCATED"},
    {Failure(kFacilityDirectSound, 30), "DSERR_CONTROLUNAVAIL"},
    {Failure(kFacilityDirectSound, 50), "DSERR_INVALIDCALL"},
    {Failure(kFacilityDirectSound, 70), "DSERR_PRIOLEVELNEEDED"},
    {Failure(kFacilityDirectSound, 100), "DSERR_BADFORMAT"},
    {Failure(kFacilityDirectSound, 120), "DSERR_NODRIVER"},
    {Failure(kFacilityDirectSound, 130), "DSERR_ALREADYINITIALIZED"},
    {Failure(kFacilityDirectSound, 150), "DSERR_BUFFERLOST"},
    {Failure(kFacilityDirectSound, 160), "DSERR_OTHERAPPHASPRIO"},
    {Failure(kFacilityDirectSound, 170), "DSERR_UNINITIALIZED"},
};

// 109 DirectDraw, 70 Direct3D and 13 DirectSound names and E_OUTOFMEMORY.
static_assert(std::size(kNames) == 109 + 70 + 13 + 1);

// Runs at compile time. The strict test also refuses equal neighbours, so each value has exactly
// one name, and an entry added out of order stops the build.
constexpr bool IsSorted()
{
    // Each entry is compared with the one before it: 192 comparisons for the 193 entries.
    for (size_t i = 1; i < std::size(kNames); ++i) {
        if (kNames[i - 1].value >= kNames[i].value) {
            return false;
        }
    }
    return true;
}
// Lookup uses lower_bound, which needs ascending values. An unsorted table would still compile
// without this check and quietly miss names.
static_assert(IsSorted(), "the table is searched by bisection");

}  // namespace

// Returns the table name of a result, or its value in lowercase hexadecimal when the table has
// none.
std::string GetDirectXErrorString(int32_t result)
{
    // The cast keeps the bit pattern. For example, -2147467259 becomes 0x80004005, which is found
    // as DSERR_GENERIC.
    const uint32_t value = static_cast<uint32_t>(result);
    // Bisection over 193 entries takes about 8 comparisons. The comparator receives the entry
    // first and the searched value second, as lower_bound requires, and yields the first entry
    // whose value is not below the one searched for.
    const auto* it = std::lower_bound(std::begin(kNames), std::end(kNames), value,
                                      [](const SResultName& entry, uint32_t v) { return entry.value < v; });
    // lower_bound gives the end for a value above every entry, such as 0x88780100, which is past
    // DSERR_UNINITIALIZED (0x887800AA). It gives the next larger entry for a missing value, such
    // as 0x88760006, which lands on code 10. Only an exact match has a name.
    if (it != std::end(kNames) && it->value == value) {
        // The name is copied into the returned string.
        return it->name;
    }
    // Sixteen bytes hold the up to 8 hexadecimal digits of a 32-bit value plus the terminator.
    char text[16];
    // No "0x" prefix and no zero padding: 0 gives "0", and 0x88760006 gives "88760006".
    std::snprintf(text, sizeof(text), "%x", value);
    // The character buffer is copied into the returned std::string before it goes out of scope.
    return text;
}

}  // namespace Kit
