// Reading a demo file field by field (little-endian) into its parts, and listing its header, markers and
// event stream for people.
#include "framework/app/demo_file.h"

#include "platform/file_search.h"
#include "space/foundation/base/kit_utils.h"
#include "space/foundation/base/log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace Kit {

namespace {

bool ReadU32(std::FILE* f, uint32_t& value)
{
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4)
        return false;
    value = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
            static_cast<uint32_t>(b[3]) << 24;
    return true;
}

// Only this many characters of the version text take part in the comparison.
constexpr size_t kVersionCompareLength = 255;

// Reads the event stream of a file for the listing; every read checks that the bits are there, so a cut
// stream ends the listing instead of inventing zeros.
class StreamReader {
public:
    explicit StreamReader(const std::vector<uint8_t>& bytes) { mBuffer.SetBytes(bytes.data(), bytes.size()); }
    const Buffer& Stream() const { return mBuffer; }
    int64_t Left() const
    {
        return static_cast<int64_t>(mBuffer.Bytes().size()) * 8 - static_cast<int64_t>(mBuffer.ReadPosition());
    }
    bool Bits(int count, bool signExtend, int32_t& value)
    {
        if (Left() < count)
            return false;
        value = mBuffer.ReadBits(count, signExtend);
        return true;
    }
    // Skips `count` bytes, listing the first few in hex.
    bool Bytes(uint32_t count, std::string& hex)
    {
        if (Left() < static_cast<int64_t>(count) * 8)
            return false;
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t b = mBuffer.ReadByte();
            if (i < 16)
                hex += StrFormat(" %02X", b);
        }
        if (count > 16)
            hex += " ...";
        return true;
    }

private:
    Buffer mBuffer;
};

// The payload of one event as text; false when the stream ends inside it or the type is unknown.
bool DescribePayload(StreamReader& in, bool isShort, int type, std::string& out)
{
    int32_t a = 0, b = 0;
    if (isShort) {
        if (type == EDSE_MouseMove) {
            if (!in.Bits(6, true, a) || !in.Bits(6, true, b))
                return false;
            out = StrFormat("move by (%d,%d)", a, b);
        } else {
            if (!in.Bits(1, false, a) || !in.Bits(3, true, b))
                return false;
            out = StrFormat("button %s count %d", a ? "down" : "up", b);
        }
        return true;
    }
    switch (type) {
    case EDLE_MousePosition:
        if (!in.Bits(12, true, a) || !in.Bits(12, true, b))
            return false;
        out = StrFormat("pointer at (%d,%d)", a, b);
        return true;
    case EDLE_Activate:
        if (!in.Bits(1, false, a))
            return false;
        out = a ? "activate" : "deactivate";
        return true;
    case EDLE_Minimize:
        if (!in.Bits(8, false, a))
            return false;
        out = a ? "minimise" : "restore";
        return true;
    case EDLE_KeyDown:
    case EDLE_KeyUp:
        if (!in.Bits(8, false, a))
            return false;
        out = StrFormat("key %s %d", type == EDLE_KeyDown ? "down" : "up", a);
        return true;
    case EDLE_KeyChar:
        if (!in.Bits(1, false, a) || !in.Bits(a ? 16 : 8, false, b))
            return false;
        out = StrFormat("char %d", b);
        return true;
    case EDLE_Close:
        out = "close";
        return true;
    case EDLE_MouseEnter:
        out = "pointer enters";
        return true;
    case EDLE_MouseLeave:
        out = "pointer leaves";
        return true;
    case EDLE_LoadingDone:
        out = "loading done";
        return true;
    case EDLE_RegistryRead: {
        if (!in.Bits(1, false, a))
            return false;
        if (!a) {
            out = "settings read failed";
            return true;
        }
        std::string hex;
        if (!in.Bits(32, false, b))
            return false;
        int32_t size = 0;
        if (!in.Bits(32, false, size) || !in.Bytes(static_cast<uint32_t>(size), hex))
            return false;
        out = StrFormat("settings read type %d size %u:", b, static_cast<uint32_t>(size)) + hex;
        return true;
    }
    case EDLE_RegistryWrite:
        if (!in.Bits(1, false, a))
            return false;
        out = a ? "settings write ok" : "settings write failed";
        return true;
    case EDLE_SyncBuffer: {
        std::string hex;
        if (!in.Bits(32, false, a) || !in.Bytes(static_cast<uint32_t>(a), hex))
            return false;
        out = StrFormat("synced %u bytes:", static_cast<uint32_t>(a)) + hex;
        return true;
    }
    case EDLE_MouseWheel:
        if (!in.Bits(8, true, a))
            return false;
        out = StrFormat("wheel %d", a);
        return true;
    case EDLE_ScreenMode:
        if (!in.Bits(8, false, a) || !in.Bits(8, false, b))
            return false;
        out = StrFormat("screen mode %s, %d Hz", a ? "windowed" : "full screen", b);
        return true;
    case EDLE_Filler:
        out = "filler";
        return true;
    default:
        return false;
    }
}

} // namespace

int ClampDemoPosition(int v)
{
    return std::clamp(v, kDemoPositionMin, kDemoPositionMax);
}

bool DemoEventsLeft(const Buffer& stream)
{
    // The smallest event: a 4-bit delta, the long bit and a 5-bit type without payload.
    constexpr int64_t kHeaderBits = 6;
    const std::vector<uint8_t>& bytes = stream.Bytes();
    const int64_t position = stream.ReadPosition();
    const int64_t left = static_cast<int64_t>(bytes.size()) * 8 - position;
    if (left < kHeaderBits)
        return false;
    if (left >= 8)
        return true;
    // Fewer than 8 bits: all in the last byte, from bit position % 8 on.
    return (bytes.back() >> (position % 8)) != 0;
}

namespace {

const char* const kInvalidDemo = "Invalid demo file.";

// Reads the open demo file after its magic number: the header, the markers and the event stream.
bool ReadDemoFileBody(std::FILE* f, const std::string& path, const std::string* expectedVersion, SDemoFile& out,
                      std::string& error)
{
    if (!ReadU32(f, out.mVersion) || !ReadU32(f, out.mSeed)) {
        error = kInvalidDemo;
        return false;
    }
    unsigned char lengthBytes[2];
    if (std::fread(lengthBytes, 1, 2, f) != 2) {
        error = kInvalidDemo;
        return false;
    }
    // Every byte of the text is read, however long, so that the fields after it are where they belong.
    size_t length = lengthBytes[0] | static_cast<size_t>(lengthBytes[1]) << 8;
    std::string fileVersion(length, '\0');
    if (std::fread(fileVersion.data(), 1, length, f) != length) {
        error = kInvalidDemo;
        return false;
    }
    if (fileVersion.size() > kVersionCompareLength)
        fileVersion.resize(kVersionCompareLength);
    out.mProductVersion = fileVersion;
    if (expectedVersion && fileVersion != expectedVersion->substr(0, kVersionCompareLength)) {
        error = "This demo file appears to be for '" + fileVersion + "'";
        return false;
    }
    // The bytes from here to the end of the file: what the marker block and the stream may take at most.
    const long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) {
        error = kInvalidDemo;
        return false;
    }
    const long end = std::ftell(f);
    if (end < here || std::fseek(f, here, SEEK_SET) != 0) {
        error = kInvalidDemo;
        return false;
    }
    uint64_t rest = static_cast<uint64_t>(end - here);
    out.mMarkers.clear();
    if (out.mVersion > 1) {
        uint32_t markerSize = 0;
        if (!ReadU32(f, markerSize) || rest < 4 || markerSize >= rest - 4) {
            error = kInvalidDemo;
            return false;
        }
        rest -= 4;
        if (markerSize > kMaxDemoMarkerBytes) {
            LogError("The demo file '%s' has %u bytes of markers, more than the %llu a demo may have\n", path.c_str(),
                     markerSize, static_cast<unsigned long long>(kMaxDemoMarkerBytes));
            error = kInvalidDemo;
            return false;
        }
        std::vector<uint8_t> block(markerSize);
        if (std::fread(block.data(), 1, markerSize, f) != markerSize) {
            error = kInvalidDemo;
            return false;
        }
        Buffer markers;
        markers.SetBytes(block.data(), block.size());
        uint32_t count = static_cast<uint32_t>(markers.ReadInt32());
        uint32_t read = 0;
        while (read < count && markers.ReadPosition() < markers.BitSize()) {
            std::string name = markers.ReadText();
            int update = markers.ReadInt32();
            out.mMarkers.emplace_back(name, update);
            ++read;
        }
        if (read < count) {
            error = kInvalidDemo;
            return false;
        }
        rest -= markerSize;
    }
    uint32_t total = 0;
    // The update count is a signed number in the program: a larger one was never recorded.
    if (!ReadU32(f, total) || rest < 5 || total > static_cast<uint32_t>(std::numeric_limits<int>::max())) {
        error = kInvalidDemo;
        return false;
    }
    out.mLength = static_cast<int>(total);
    // The stream is held whole while it plays: it is looked at before anything is allocated for it (a file with
    // a valid header and a body of gigabytes asked for all of it).
    const uint64_t streamBytes = rest - 4;
    if (streamBytes > kMaxDemoStreamBytes) {
        LogError("The demo file '%s' has %llu bytes of events, more than the %llu a demo may have\n", path.c_str(),
                 static_cast<unsigned long long>(streamBytes), static_cast<unsigned long long>(kMaxDemoStreamBytes));
        error = kInvalidDemo;
        return false;
    }
    out.mStream.assign(static_cast<size_t>(streamBytes), 0);
    if (std::fread(out.mStream.data(), 1, out.mStream.size(), f) != out.mStream.size()) {
        error = kInvalidDemo;
        return false;
    }
    return true;
}

} // namespace

bool ReadDemoFileParts(const std::string& path, const std::string* expectedVersion, SDemoFile& out, std::string& error)
{
    // The user's path, followed through links; a FIFO or a folder there is no demo, and is not waited on.
    std::string notAFile;
    Platform::FilePtr file(Platform::OpenFileForReading(ToSystemPath(path).c_str(), &notAFile));
    if (!file && !notAFile.empty()) {
        LogError("The demo file '%s' is %s\n", path.c_str(), notAFile.c_str());
        error = kInvalidDemo;
        return false;
    }
    if (!file) {
        // Not "not found" where the file is there unread or the system takes no path that long.
        const int code = errno;
        error = code == ENOENT || code == ENOTDIR ? "Demo file not found: " + path
                                                  : "Cannot open the demo file " + path + ": " + std::strerror(code);
        return false;
    }
    uint32_t magic = 0;
    if (!ReadU32(file.get(), magic) || magic != kDemoMagic) {
        error = kInvalidDemo;
        return false;
    }
    // What the file holds is bounded far below any address-space limit; an allocation that fails all the same is
    // this file's failure, never the program's end.
    try {
        return ReadDemoFileBody(file.get(), path, expectedVersion, out, error);
    } catch (const std::bad_alloc&) {
        LogError("The demo file '%s' cannot be held in memory\n", path.c_str());
        out = SDemoFile();
        error = kInvalidDemo;
        return false;
    }
}

std::string DescribeDemoFile(const SDemoFile& demo)
{
    std::string text =
        StrFormat("version %u\nseed %u\nproduct version '%s'\nlength %d updates\nmarkers %zu\n", demo.mVersion,
                  demo.mSeed, demo.mProductVersion.c_str(), demo.mLength, demo.mMarkers.size());
    for (const auto& [name, update] : demo.mMarkers)
        text += StrFormat("  '%s' at update %d\n", name.c_str(), update);
    text += "events\n";
    StreamReader in(demo.mStream);
    int update = 0;
    while (DemoEventsLeft(in.Stream())) {
        int32_t delta = 0, isShort = 0, type = 0;
        in.Bits(4, false, delta);
        in.Bits(1, false, isShort);
        if (!in.Bits(isShort ? 1 : 5, false, type))
            break;
        std::string payload;
        bool complete = DescribePayload(in, isShort != 0, type, payload);
        update += delta;
        text += StrFormat("  update %d delta %d %s ", update, delta, isShort ? "short" : "long");
        if (!complete) {
            text += StrFormat("type %d: the stream cannot be read further\n", type);
            break;
        }
        text += payload + "\n";
    }
    return text;
}

} // namespace Kit
