// imgconv: reads a picture with the game's readers (TGA, JPEG, PNG, GIF, JPEG-2000, or a name without
// extension searched like the game does) and writes it as TGA, PNG or JPEG, chosen by the output's extension.
#include "framework/imagelib/image_lib.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Prints the usage text to stderr and returns 2, so callers can exit with the bad-usage code by
// writing `return Usage();`.
int Usage()
{
    std::fprintf(stderr,
                 "usage: imgconv [--alpha] <input> <output.tga|.png|.jpg|.jpeg>\n"
                 "  Reads <input> through the game's image readers (with --alpha, also the separate\n"
                 "  \"_name\" alpha picture) and writes it in the format of the output's extension.\n"
                 "  Prints the picture's size; exit code 0 on success, 1 on failure, 2 on bad usage.\n");
    return 2;
}

// Lowers only the characters of `text`, so `suffix` must be given in lower case: "OUT.PNG" matches
// ".png" but never ".PNG". A text shorter than the suffix returns false before any indexing.
bool EndsWith(const std::string& text, const char* suffix)
{
    const size_t n = std::strlen(suffix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != suffix[i])
            return false;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    bool alpha = false;
    int first = 1;
    // "--alpha" is recognised only as the first argument; it moves `first` on so that exactly two
    // names must follow, e.g. `imgconv --alpha a.tga b.png` gives first=2 and argc-first=2.
    if (argc > 1 && std::strcmp(argv[1], "--alpha") == 0) {
        alpha = true;
        ++first;
    }
    if (argc - first != 2)
        return Usage();
    const std::string input = argv[first];
    const std::string output = argv[first + 1];

    // The writer is chosen before reading, so an unknown output extension exits with code 2
    // without touching the input.
    bool (*write)(const std::string&, const ImageLib::Image&) = nullptr;
    if (EndsWith(output, ".tga"))
        write = ImageLib::WriteTGAImage;
    else if (EndsWith(output, ".png"))
        write = ImageLib::WritePNGImage;
    else if (EndsWith(output, ".jpg") || EndsWith(output, ".jpeg"))
        write = ImageLib::WriteJPEGImage;
    else
        return Usage();

    std::unique_ptr<ImageLib::Image> image = ImageLib::GetImage(input, alpha);
    if (!image) {
        std::fprintf(stderr, "imgconv: cannot read '%s'\n", input.c_str());
        return 1;
    }
    if (!write(output, *image)) {
        std::fprintf(stderr, "imgconv: cannot write '%s'\n", output.c_str());
        return 1;
    }
    std::printf("%s: %d x %d -> %s\n", input.c_str(), image->mWidth, image->mHeight, output.c_str());
    return 0;
}
