// Fuzz target: the 3D test's video card lists (one card name part per line), as the allow and the
// block list, matched against a few card descriptions.
#include "framework/graphics/d3d_tester.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <tuple>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path sFolder = [] {
        std::random_device random;
        std::filesystem::path p = std::filesystem::temp_directory_path() / ("fuzz_cards_" + std::to_string(random()));
        std::filesystem::create_directories(p);
        return p;
    }();
    if (size > 16384)
        return 0;
    const size_t half = size / 2;
    for (const auto& [name, from, count] :
         {std::tuple{"vhw.dat", size_t{0}, size}, std::tuple{"vhwb.dat", half, size - half}}) {
        FILE* f = std::fopen((sFolder / name).string().c_str(), "wb");
        if (!f)
            return 0;
        std::fwrite(data + from, 1, count, f);
        std::fclose(f);
    }
    Kit::D3DTester tester;
    tester.mCardListFolder = sFolder.string();
    for (const char* card : {"SDL software renderer", "ATI Radeon 7000", "", "\xff\xfe"})
        static_cast<void>(tester.IsCardAllowed(card));
    return 0;
}
