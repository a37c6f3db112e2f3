// Recipe loading and output files of the data generator.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "space/foundation/lua_config.h"
#include "tools/datagen/datagen.h"

namespace DataGen {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty vector, since the
// stream yields no characters.
std::vector<uint8_t> ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool LoadRecipe(const std::string& path)
{
    // Opened in binary so the Lua text reaches the interpreter byte for byte, with no line-ending
    // translation.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "datagen: cannot read recipe '%s'\n", path.c_str());
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Init runs only while gState is empty, so loading a second recipe does not initialise the
    // state again.
    if (!LuaConfig::gState)
        LuaConfig::Init();
    std::string error;
    if (!LuaConfig::Execute(text.c_str(), path.c_str(), &error)) {
        std::fprintf(stderr, "datagen: recipe '%s': %s\n", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

// Opens the named table and hands each array entry, from index 1 to its length, to `make`. A
// missing table calls nothing and returns true.
bool ForEachRecipeEntry(const char* table, const std::function<bool(LuaConfig&)>& make)
{
    LuaConfig cfg;
    bool ok = true;
    if (cfg.Open(table)) {
        for (int i = 1; i <= cfg.GetLength(); ++i) {
            if (cfg.OpenIndex(i))
                ok = make(cfg) && ok;
            cfg.Close();
        }
    }
    cfg.Close();
    return ok;
}

bool WriteFileIfChanged(const std::string& path, const std::vector<uint8_t>& bytes)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    // An output whose bytes already match is left alone, so its modification time does not change.
    if (fs::exists(path, ec) && ReadFileBytes(path) == bytes)
        return true;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // The bytes go to a sibling temporary file that is then renamed over the target, so the target
    // never holds a half-written file.
    const std::string temp = path + ".new";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "datagen: cannot write '%s'\n", path.c_str());
            fs::remove(temp, ec);
            return false;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) {
        std::fprintf(stderr, "datagen: cannot write '%s': %s\n", path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool WriteTextIfChanged(const std::string& path, const std::string& text)
{
    return WriteFileIfChanged(path, std::vector<uint8_t>(text.begin(), text.end()));
}

bool WriteImageIfChanged(const std::string& path, const ImageLib::Image& image)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    // The writers pick the format; the temporary name keeps the extension's format choice ours.
    const std::string ext = fs::path(path).extension().string();
    const std::string temp = path + ".tmp" + ext;
    // Only a ".tga" extension selects TGA; any other extension is written as PNG.
    const bool written = ext == ".tga" ? ImageLib::WriteTGAImage(temp, image) : ImageLib::WritePNGImage(temp, image);
    if (!written) {
        std::fprintf(stderr, "datagen: cannot write '%s'\n", path.c_str());
        return false;
    }
    // The encoded bytes are read back so that the same compare-and-rename path in
    // WriteFileIfChanged decides whether the image really changed.
    const std::vector<uint8_t> bytes = ReadFileBytes(temp);
    fs::remove(temp, ec);
    return WriteFileIfChanged(path, bytes);
}

}  // namespace DataGen
