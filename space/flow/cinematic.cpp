// Encoding, decoding and the file of the input recording.
#include "space/flow/cinematic.h"

#include "platform/own_files.h"

#include <bit>
#include <cmath>

#include "space/foundation/base/byte_order.h"

namespace Cinematic {

namespace {

// Writes the float's bit pattern least significant byte first and moves out on by four, so the
// file is little-endian on any machine.
void PutFloat(uint8_t*& out, float value)
{
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        *out++ = static_cast<uint8_t>(bits >> (8 * i));
}

void PutVector(uint8_t*& out, const Vector2& v)
{
    PutFloat(out, v.x);
    PutFloat(out, v.y);
}

// Reads the eight bytes at p as two little-endian floats, x first and then y.
Vector2 GetVector(const uint8_t* p)
{
    return Vector2(std::bit_cast<float>(ReadLittleU32(p)), std::bit_cast<float>(ReadLittleU32(p + 4)));
}

}  // namespace

// The fields go at offsets 0 (aim, 8 bytes), 8 (fire), 9 (position, 8 bytes) and 17 (velocity, 8
// bytes), which fills exactly kFrameBytes.
void EncodeFrame(const SFrame& frame, uint8_t (&bytes)[kFrameBytes])
{
    uint8_t* out = bytes;
    PutVector(out, frame.mAimTarget);
    *out++ = frame.mFireHeld ? 1 : 0;
    PutVector(out, frame.mPlayerPos);
    PutVector(out, frame.mPlayerVelocity);
}

// Each threshold is the end offset of a field. A 12-byte read, for example, sets the aim and fire
// and leaves the position and velocity as they were.
SReadResult DecodeFrame(const uint8_t* bytes, size_t size, SFrame& frame)
{
    SReadResult result;
    if (size >= 8) {
        frame.mAimTarget = GetVector(bytes);
        result.mAim = true;
    }
    if (size >= 9) {
        frame.mFireHeld = bytes[8] != 0;
        result.mFire = true;
    }
    if (size >= 17) {
        frame.mPlayerPos = GetVector(bytes + 9);
        result.mPlayerPos = true;
    }
    if (size >= 25) {
        frame.mPlayerVelocity = GetVector(bytes + 17);
        result.mPlayerVelocity = true;
    }
    return result;
}

bool InWorld(const SFrame& frame, float stepSeconds)
{
    for (const Vector2& v : {frame.mAimTarget, frame.mPlayerPos, frame.mPlayerVelocity})
        for (const float f : {v.x, v.y})
            // Also false for NaN.
            if (!(std::fabs(f) < kMaxVectorComponent))
                return false;
    // In single precision as the step moves the body: each sum rounds at least as far out as the step's own.
    const Vector2& velocity = frame.mPlayerVelocity;
    // For a velocity of (3, -4) and a step of 0.5 s the travel is 3.5, so a position x of 10 is
    // checked as 13.5 against the bound.
    const float travel = (std::fabs(velocity.x) + std::fabs(velocity.y)) * std::fabs(stepSeconds);
    for (const float f : {frame.mPlayerPos.x, frame.mPlayerPos.y})
        if (!(std::fabs(f) + travel < kMaxVectorComponent))
            return false;
    return true;
}

std::unique_ptr<CCinematicFile> CCinematicFile::Open(const std::string& path, bool write)
{
    std::FILE* file = std::fopen(path.c_str(), write ? "wb" : "rb");
    if (!file)
        return nullptr;
    return std::unique_ptr<CCinematicFile>(new CCinematicFile(file));
}

std::unique_ptr<CCinematicFile> CCinematicFile::Create(const std::string& folder, const std::string& name)
{
    // Ownership moves from the platform's file pointer into the recording, which closes it with
    // fclose when it goes.
    Platform::FilePtr file = Platform::CreateOwnFileStream(folder, name);
    if (!file)
        return nullptr;
    return std::unique_ptr<CCinematicFile>(new CCinematicFile(file.release()));
}

bool CCinematicFile::Write(const SFrame& frame)
{
    uint8_t bytes[kFrameBytes];
    EncodeFrame(frame, bytes);
    // Returns true only when all kFrameBytes bytes went out; a short write returns false.
    return std::fwrite(bytes, 1, kFrameBytes, mFile.get()) == kFrameBytes;
}

SReadResult CCinematicFile::Read(SFrame& frame)
{
    uint8_t bytes[kFrameBytes];
    // At the end of the file only the bytes actually read are decoded. Zero bytes give a result
    // with every flag false.
    const size_t read = std::fread(bytes, 1, kFrameBytes, mFile.get());
    return DecodeFrame(bytes, read, frame);
}

}  // namespace Cinematic
