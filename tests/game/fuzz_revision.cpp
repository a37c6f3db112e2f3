// Fuzz target: revision.txt with bytes from the fuzzer, read through the file layer and parsed.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "space/flow/revision.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool entered = [] {
        const std::filesystem::path dir = std::filesystem::current_path() / "revision_tree";
        std::filesystem::create_directories(dir);
        std::filesystem::current_path(dir);
        return true;
    }();
    (void)entered;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::ofstream("revision.txt", std::ios::binary | std::ios::trunc) << bytes;
    const Revision::SRevision fromFile = Revision::ReadRevision();
    const Revision::SRevision direct = Revision::ParseRevision(bytes.data(), bytes.size());
    // The file read and the parse of the same bytes agree; the profile never keeps a trailing control byte.
    if (fromFile.mData != direct.mData || fromFile.mProfile != direct.mProfile)
        __builtin_trap();
    if (!direct.mProfile.empty() && static_cast<unsigned char>(direct.mProfile.back()) < 32)
        __builtin_trap();
    (void)Revision::MakeVersionString(direct);
    return 0;
}
