// Stand-in for libFuzzer's main where the compiler has no libFuzzer: runs every input file of the
// given folders, then seeded random mutations of them until the time (-max_total_time=s) or the run
// count (-runs=n) is used up.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// Supplied by the fuzz target that this driver is linked with.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
    // By default the driver runs for 5 s. A run count of -1 leaves time as the only limit.
    double seconds = 5;
    long runs = -1;
    std::vector<std::vector<uint8_t>> seeds;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // 16 and 6 are the lengths of the flag prefixes, so the number is read from just after the
        // "=".
        if (std::strncmp(a, "-max_total_time=", 16) == 0) {
            seconds = std::atof(a + 16);
        } else if (std::strncmp(a, "-runs=", 6) == 0) {
            runs = std::atol(a + 6);
        } else if (a[0] == '-') {
            continue;  // other libFuzzer flags mean nothing here
        } else {
            std::error_code ec;
            std::filesystem::path p(a);
            std::vector<std::filesystem::path> files;
            // For a folder, only its own regular files are taken (subfolders are not searched). A
            // file argument is taken as it is.
            if (std::filesystem::is_directory(p, ec)) {
                for (auto& e : std::filesystem::directory_iterator(p, ec))
                    if (e.is_regular_file())
                        files.push_back(e.path());
            } else if (std::filesystem::is_regular_file(p, ec)) {
                files.push_back(p);
            }
            for (auto& f : files) {
                std::ifstream in(f, std::ios::binary);
                seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
        }
    }
    // Each seed runs once unchanged before any mutation.
    for (auto& s : seeds)
        LLVMFuzzerTestOneInput(s.data(), s.size());
    // With no seeds, mutation starts from an empty input and grows it by inserts.
    if (seeds.empty())
        seeds.emplace_back();

    // A fixed seed, so the same arguments and inputs give the same sequence of runs.
    std::mt19937 rng(12345);
    auto start = std::chrono::steady_clock::now();
    long done = 0;
    std::vector<uint8_t> buf;
    while (runs < 0 || done < runs) {
        // With -runs=n, time is not checked and only the count ends the loop.
        if (runs < 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds)
            break;
        buf = seeds[rng() % seeds.size()];
        // One to eight edits per run, each one of four: flip a bit, overwrite a byte, insert a
        // byte, or truncate. Truncating a 10-byte input leaves 0 to 9 bytes.
        int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits; ++e) {
            switch (rng() % 4) {
            case 0:
                if (!buf.empty()) buf[rng() % buf.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
                break;
            case 1:
                if (!buf.empty()) buf[rng() % buf.size()] = static_cast<uint8_t>(rng());
                break;
            case 2:
                // The insert position ranges from 0 to size inclusive, so a byte can also be
                // appended.
                buf.insert(buf.begin() + static_cast<long>(buf.empty() ? 0 : rng() % (buf.size() + 1)),
                           static_cast<uint8_t>(rng()));
                break;
            default:
                if (!buf.empty()) buf.resize(rng() % buf.size());
                break;
            }
        }
        LLVMFuzzerTestOneInput(buf.data(), buf.size());
        ++done;
    }
    // The count includes the empty seed added when none were given.
    std::printf("fuzz driver: %zu seed inputs, %ld mutated runs\n", seeds.size(), done);
    return 0;
}
