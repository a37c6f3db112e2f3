// DirectX result names: known values, the shared COM results and unknown values.
#include "framework/graphics/directx_errors.h"

#include <gtest/gtest.h>

// Known values map to their DirectX names, and the shared COM results map to the single name the
// table gives them. Values outside the mapping come back as lowercase hex with no prefix or
// leading zeros, so 0 gives "0" and 0x887602BA gives "887602ba".
TEST(DirectXErrors, NamesOfPublishedValues)
{
    struct Case {
        uint32_t value;
        const char* name;
    };
    const Case cases[] = {
        {0x88760005u, "DDERR_ALREADYINITIALIZED"},
        {0x88760078u, "DDERR_INVALIDMODE"},       // 120
        {0x887601C2u, "DDERR_SURFACELOST"},       // 450
        {0x8876021Cu, "DDERR_WASSTILLDRAWING"},   // 540
        {0x887602BBu, "DDERR_DEVICEDOESNTOWNSURFACE"},
        {0x887602BCu, "D3DERR_BADMAJORVERSION"},  // 700
        {0x88760800u, "D3DERR_INVALIDVERTEXFORMAT"},
        {0x88760836u, "D3DERR_NOTINBEGINSTATEBLOCK"},
        {0x8878000Au, "DSERR_ALLOCATED"},
        {0x88780096u, "DSERR_BUFFERLOST"},
        {0x88780082u, "DSERR_ALREADYINITIALIZED"},
        // The shared COM results.
        {0x80004005u, "DSERR_GENERIC"},
        {0x80004002u, "DSERR_NOINTERFACE"},
        {0x80004001u, "DDERR_UNSUPPORTED"},
        {0x80040110u, "DSERR_NOAGGREGATION"},
        {0x800401F0u, "DDERR_NOTINITIALIZED"},
        {0x8007000Eu, "E_OUTOFMEMORY"},
        {0x80070057u, "DDERR_INVALIDPARAMS"},
        // Outside the mapping.
        {0u, "0"},
        {0x1234u, "1234"},
        {0x88760001u, "88760001"},
        {0x887602BAu, "887602ba"},  // 698 has no name
    };
    for (const Case& c : cases) {
        // The values above 0x7FFFFFFF are cast to int32_t to match the function's signed
        // parameter; std::hex shows a failing value in hex.
        EXPECT_EQ(Kit::GetDirectXErrorString(static_cast<int32_t>(c.value)), c.name) << std::hex << c.value;
    }
}
