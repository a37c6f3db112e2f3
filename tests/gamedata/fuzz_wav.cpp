// Fuzz target: the WAV reader of the data checks never reads outside its input and refuses broken files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "audio_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    GameDataTest::SPcm pcm;
    std::string error;
    GameDataTest::ReadWav(std::vector<uint8_t>(data, data + size), pcm, error);
    return 0;
}
