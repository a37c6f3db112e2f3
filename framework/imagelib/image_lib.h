// Decoded pictures and the image-file readers (TGA, JPEG, PNG, GIF, JPEG-2000) and writers (TGA, PNG, JPEG).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ImageLib {

// A decoded picture: width x height 32-bit pixels 0xAARRGGBB (not premultiplied), rows top to bottom
// without gaps. The pixel array is owned.
class Image {
public:
    Image() = default;
    // A picture of the given size with every pixel 0.
    Image(int width, int height);
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    uint32_t* GetBits() { return mBits.get(); }
    const uint32_t* GetBits() const { return mBits.get(); }

    int mWidth = 0;
    int mHeight = 0;
    std::unique_ptr<uint32_t[]> mBits;
};

// The RGB given to a picture that exists only as a separate alpha file (default 0xFFFFFF, white).
extern uint32_t gAlphaComposeColor;

// Finds a picture by name with or without extension (".tga", ".jpg", ".png", ".gif", ".j2k", ".jp2" in this
// order) and, when lookForAlpha is set, merges the blue channel of a separate "_name" picture as alpha.
// Null when nothing could be read.
std::unique_ptr<Image> GetImage(const std::string& fileName, bool lookForAlpha = true);

// Readers: each opens the file through the file layer; null on a missing file, an unsupported variant
// or a decoding error (with an "(ERROR) " log line for the last two).
std::unique_ptr<Image> GetTGAImage(const std::string& fileName);
std::unique_ptr<Image> GetJPEGImage(const std::string& fileName);
std::unique_ptr<Image> GetPNGImage(const std::string& fileName);
std::unique_ptr<Image> GetGIFImage(const std::string& fileName);
std::unique_ptr<Image> GetJPEG2000Image(const std::string& fileName);  // ".j2k" code streams and ".jp2" files

// Writers: each writes a loose file (mode "wb"); false when the file cannot be written, in which case no
// partial file is left behind.
[[nodiscard]] bool WriteTGAImage(const std::string& fileName, const Image& image);
[[nodiscard]] bool WritePNGImage(const std::string& fileName, const Image& image);
[[nodiscard]] bool WriteJPEGImage(const std::string& fileName, const Image& image);  // quality 80, alpha dropped
// The same for a file the program names itself under its write folder (`writeFolder` + `name`): neither the
// file nor a folder of `name` is followed through a link (Platform::CreateOwnFile).
[[nodiscard]] bool WriteOwnTGAImage(const std::string& writeFolder, const std::string& name, const Image& image);
[[nodiscard]] bool WriteOwnPNGImage(const std::string& writeFolder, const std::string& name, const Image& image);

}  // namespace ImageLib
