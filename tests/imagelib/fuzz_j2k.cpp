// Fuzz target: the JPEG-2000 reader on arbitrary bytes returns a picture or null, and never crashes or leaks.
#include "tests/imagelib/image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return ImageTest::FuzzDecode(ImageLib::DecodeJPEG2000, data, size);
}
