// The first particle system: loading definitions, emitter frames, spawning, the per-frame update and draw.
#include "space/world/particle.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <iterator>

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/file_io.h"
#include "space/foundation/game_random.h"
#include "space/foundation/base/log.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/tweak_files.h"
#include "space/world/image_lookup.h"

namespace Particle {

std::set<CSpaceFrame*, SFrameOrder> gFrames;
std::map<std::string, std::unique_ptr<CSystem>> gSystems;
bool gTemplatesLoaded = false;
bool gDisableParticles = false;

namespace {

// A particle whose segment time left falls below this is dead and dropped by the compaction.
constexpr float kDeadMark = -9999.0f;
constexpr float kDeadLimit = -9990.0f;
constexpr float kDegreesToRadians = 0.017453292f;
// Rates below this detach a system.
constexpr float kMinRate = 0.001f;
// Screen coordinates are limited to this magnitude before drawing: far beyond the 800x600 screen, and
// safe from integer overflow however far a particle has flown.
constexpr int64_t kScreenLimit = 1 << 20;

// Systems are made on the level loader thread, frames too; the numbers order them instead of addresses.
std::atomic<uint64_t> gSystemSequence{0};
std::atomic<uint64_t> gFrameSequence{0};

// Two pools used alternately: the compaction copies the survivors from one into the other.
SParticle gPools[2][kMaxParticles];
int gPool = 0;
int gLiveCount = 0;

// The elapsed game time (seconds) of the frame being updated; 0 before the first one.
float gFrameTime = 0.0f;

// u uniform in [0, 1] from the calling thread's game generator.
float Uniform()
{
    return static_cast<float>(GameRandom::Next()) / static_cast<float>(GameRandom::kMax);
}

SSampledKey Sample(const SKey& key)
{
    SSampledKey sample;
    sample.Alpha = key.Alpha.Draw();
    sample.Follow = key.Follow.Draw();
    return sample;
}

// Truncated toward zero and limited to the screen limit (NaN gives 0).
int64_t ScreenTrunc(float value)
{
    return std::clamp<int64_t>(LuaNumberToInt(value, 0), -kScreenLimit, kScreenLimit);
}

int AlphaByte(float alpha)
{
    return std::clamp(LuaNumberToInt(alpha * 255.0f, 0), 0, 255);
}

void UpdateFrame(CSpaceFrame& frame, float dt, float interpolation)
{
    if (frame.PositionPending)
        return;
    frame.Interpolated = frame.Previous + (frame.Current - frame.Previous) * interpolation;
    frame.Motion = frame.Interpolated - frame.LastInterpolated;
    frame.LastInterpolated = frame.Interpolated;
    const float detail = IsHighLOD() ? 1.0f : 0.3f;
    for (auto it = frame.Attachments.begin(); it != frame.Attachments.end();) {
        CSystem* system = it->first;
        SAttachment& attachment = it->second;
        bool detach = false;
        // A rate of 0 or less never spawns (and its interval would be infinite or negative).
        if (system->SpawnPerSecond > 0.0f) {
            attachment.Phase -= dt;
            // No frame can show more than the pool holds; a rate so high that its interval vanishes
            // beside the phase would otherwise never leave the loop.
            int spawns = 0;
            while (attachment.Phase < 0.0f) {
                Spawn(&frame, system, attachment.Phase);
                attachment.Phase += 1.0f / (system->SpawnPerSecond * attachment.Rate * detail);
                if (attachment.Remaining > 0 && --attachment.Remaining == 0) {
                    detach = true;
                    break;
                }
                if (++spawns >= kMaxParticles) {
                    attachment.Phase = std::max(attachment.Phase, 0.0f);
                    break;
                }
            }
        }
        it = detach ? frame.Attachments.erase(it) : std::next(it);
    }
}

void UpdateParticle(SParticle& p, float dt)
{
    const std::vector<SKey>& keys = p.System->Keys;
    const int keyCount = static_cast<int>(keys.size());
    p.TwinkleClock += dt;
    bool dead = false;
    if (p.SegmentTimeLeft < 0.0f) {
        p.A = p.B;
        while (p.SegmentTimeLeft < 0.0f) {
            p.SegmentTimeLeft += keys[p.KeyIndex + 1].Time;
            if (p.KeyIndex + 2 >= keyCount) {
                dead = true;
                p.SegmentTimeLeft = 0.0f;
                break;
            }
            ++p.KeyIndex;
            p.B = Sample(keys[p.KeyIndex + 1]);
        }
    }
    // A segment of length 0 is over at once: its end values hold.
    const float length = keys[p.KeyIndex].Time;
    const float w = length != 0.0f ? p.SegmentTimeLeft / length : 0.0f;
    p.Alpha = p.A.Alpha * w + p.B.Alpha * (1.0f - w);
    const float follow = p.A.Follow * w + p.B.Follow * (1.0f - w);
    if (p.System->HardLink)
        p.Position = p.Frame->Interpolated;
    else
        p.Position += p.Velocity * dt + p.Frame->Motion * follow;
    p.SegmentTimeLeft = dead ? kDeadMark : p.SegmentTimeLeft - dt;
    if (p.System->Twinkle && TwinkleHidden(p.TwinkleClock))
        p.Alpha = 0.0f;
}

void DrawParticles(Kit::Graphics& graphics, const Vector2& camera)
{
    graphics.mColorizeImages = true;
    for (const SParticle& p : LiveParticles()) {
        Kit::Image* image = p.System->Image;
        if (!image)
            continue;
        graphics.mColor = Kit::Color(255, 255, 255, AlphaByte(p.Alpha));
        const int64_t x = ScreenTrunc(p.Position.x - camera.x) - image->mWidth / 2 + 400;
        const int64_t y = 300 - image->mHeight / 2 - ScreenTrunc(p.Position.y - camera.y);
        graphics.DrawImage(image, static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
    graphics.mColorizeImages = false;
}

// Copies the survivors into the other pool in order; a released frame dies with its last particle.
void Compact()
{
    SParticle* from = gPools[gPool];
    SParticle* to = gPools[1 - gPool];
    int survivors = 0;
    for (int i = 0; i < gLiveCount; ++i) {
        if (from[i].SegmentTimeLeft >= kDeadLimit) {
            to[survivors++] = from[i];
            continue;
        }
        CSpaceFrame* frame = from[i].Frame;
        if (--frame->LiveCount == 0 && frame->Released)
            delete frame;
    }
    gPool = 1 - gPool;
    gLiveCount = survivors;
}

// ---- reading definitions ----

// The open value (or its element [index]) as a number; NaN when it is no number.
double NumberAt(LuaConfig& config, int index)
{
    config.OpenIndex(index);
    const double number = config.ToNumber(NAN);
    config.Close();
    return number;
}

float ToFloat(double number, float fallback)
{
    return std::isnan(number) ? fallback : static_cast<float>(number);
}

// A plain number (spread 0) or {"variate", base, spread}; anything else keeps the value. convert turns
// a number (NaN when absent) into the variate's type, or gives the fallback.
template <class TVariate, class TConvert>
void ReadVariate(LuaConfig& config, const char* name, TVariate& variate, TConvert convert)
{
    config.Open(name);
    if (config.IsTable()) {
        if (config.GetStringAt(1, "") == "variate") {
            variate.Base = convert(NumberAt(config, 2), variate.Base);
            variate.Spread = convert(NumberAt(config, 3), variate.Spread);
        }
    } else {
        const double number = config.ToNumber(NAN);
        if (!std::isnan(number)) {
            variate.Base = convert(number, variate.Base);
            variate.Spread = {};
        }
    }
    config.Close();
}

void ReadVariate(LuaConfig& config, const char* name, SVariate& variate)
{
    ReadVariate(config, name, variate, ToFloat);
}

// A vector {x, y} (spread 0) or {"variate", {x, y}, {x, y}}; missing components keep theirs.
void ReadVariate2(LuaConfig& config, const char* name, SVariate2& variate)
{
    config.Open(name);
    if (config.IsTable()) {
        if (config.GetStringAt(1, "") == "variate") {
            variate.Base = config.GetVector2At(2, variate.Base.x, variate.Base.y);
            variate.Spread = config.GetVector2At(3, variate.Spread.x, variate.Spread.y);
        } else {
            variate.Base = Vector2(config.GetFloatAt(1, variate.Base.x), config.GetFloatAt(2, variate.Base.y));
            variate.Spread = Vector2();
        }
    }
    config.Close();
}

void ReadVariate3(LuaConfig& config, const char* name, SVariate3& variate)
{
    config.Open(name);
    if (config.IsTable()) {
        const Vector3& b = variate.Base;
        const Vector3& s = variate.Spread;
        if (config.GetStringAt(1, "") == "variate") {
            variate.Base = config.GetVector3At(2, b.x, b.y, b.z);
            variate.Spread = config.GetVector3At(3, s.x, s.y, s.z);
        } else {
            variate.Base = Vector3(config.GetFloatAt(1, b.x), config.GetFloatAt(2, b.y), config.GetFloatAt(3, b.z));
            variate.Spread = Vector3();
        }
    }
    config.Close();
}

// One element of "Keys": missing values continue the previous key's, except Time.
SKey ReadKey(LuaConfig& config, const SKey& previous)
{
    SKey key = previous;
    const float Time = config.GetFloat("Time", 0.0f);
    // The condition's text is what the report shows, exactly as written.
    // clang-format off
    CHECK(Time>=0.0f);
    // clang-format on
    key.Time = Time;
    ReadVariate(config, "Alpha", key.Alpha);
    ReadVariate(config, "Follow", key.Follow);
    ReadVariate2(config, "Velocity", key.Velocity);
    ReadVariate(config, "WorldGravity", key.WorldGravity);
    return key;
}

void ReadSystem(LuaConfig& config, CSystem& system)
{
    config.ReadMaxCount(system.MaxCount);
    config.ReadFloat("SpawnPerSecond", system.SpawnPerSecond, system.SpawnPerSecond);
    ReadVariate(config, "InitialSpawn", system.InitialSpawn, LuaNumberToInt);
    ReadVariate(config, "SpawnR", system.SpawnR);
    config.ReadFloat("SpawnCone", system.SpawnCone, system.SpawnCone);
    config.ReadBool("HardLink", system.HardLink);
    config.ReadBool("Twinkle", system.Twinkle);
    config.ReadBool("UseFrameUp", system.UseFrameUp);
    config.ReadBool("AlingToLocalX", system.AlingToLocalX);
    ReadVariate3(config, "SpawnPos", system.SpawnPos);
    config.ReadNumber("ParticleLifetime", system.ParticleLifetime, 10);
    config.ReadNumber("SystemLifetime", system.SystemLifetime, -1);

    const std::string image = config.GetString("Image", "");
    system.Image = GetCachedImage("particles/" + image);
    if (!system.Image)
        ReportError("Cannot load particle image '%s'", image.c_str());

    config.Open("Keys");
    const int count = config.GetLength();
    SKey previous;
    for (int i = 1; i <= count; ++i) {
        config.OpenIndex(i);
        previous = ReadKey(config, previous);
        system.Keys.push_back(previous);
        config.Close();
    }
    config.Close();
}

// Runs a file in the configuration state; false when it is missing or fails.
bool RunFile(const std::string& path, const char* chunkName)
{
    size_t size = 0;
    TextBuffer text(IO::ReadWholeFile(path.c_str(), &size));
    return text && LuaConfig::Execute({text.Get(), size}, chunkName);
}

} // namespace

float SVariate::Draw() const
{
    return Base + (2.0f * Uniform() - 1.0f) * Spread;
}

Vector2 SVariate2::Draw() const
{
    Vector2 v;
    v.x = Base.x + (2.0f * Uniform() - 1.0f) * Spread.x;
    v.y = Base.y + (2.0f * Uniform() - 1.0f) * Spread.y;
    return v;
}

CSystem::CSystem() : mSequence(gSystemSequence.fetch_add(1)) {}

CSpaceFrame::CSpaceFrame() : mSequence(gFrameSequence.fetch_add(1)) {}

CSpaceFrame::~CSpaceFrame()
{
    gFrames.erase(this);
}

void CSpaceFrame::SetPosition(const Vector2& position, float)
{
    if (PositionPending) {
        Previous = Current = Interpolated = LastInterpolated = position;
        PositionPending = false;
        return;
    }
    Previous = Current;
    Current = position;
}

void CSpaceFrame::SetSystem(CSystem* system, float rate)
{
    if (!system) {
        Attachments.clear();
        return;
    }
    if (!(rate >= kMinRate)) {
        Attachments.erase(system);
        return;
    }
    auto it = Attachments.find(system);
    if (it == Attachments.end()) {
        int remaining = system->MaxCount;
        // Low detail halves the budget, but a budget of one stays a budget (0 would mean no limit).
        if (remaining > 0 && !IsHighLOD())
            remaining = std::max(1, remaining / 2);
        Attachments.emplace(system, SAttachment{rate, 0.0f, remaining});
        if (!PositionPending)
            SpawnInitial(this, system);
        return;
    }
    SAttachment& attachment = it->second;
    // The time to the next spawn keeps its place relative to the new interval.
    if (system->SpawnPerSecond > 0.0f) {
        attachment.Phase = attachment.Phase - 1.0f / (system->SpawnPerSecond * attachment.Rate) +
                           1.0f / (system->SpawnPerSecond * rate);
    }
    attachment.Rate = rate;
}

bool TwinkleHidden(float clock)
{
    if (clock <= 0.2f)
        return false;
    const float d = clock - 0.2f;
    const float phase = std::fmod(d, 0.3f) / 0.3f;
    const float n = std::min(1.0f, std::floor(d / 0.3f) / 10.0f);
    return (1.0f - n) * 0.1f + n * 0.6f >= phase;
}

bool Spawn(CSpaceFrame* frame, CSystem* system, float timeOffset)
{
    if (gLiveCount >= kMaxParticles || system->Keys.size() < 2)
        return false;
    SParticle& p = gPools[gPool][gLiveCount++];
    p = SParticle();
    p.System = system;
    p.Frame = frame;
    p.KeyIndex = 0;
    p.A = Sample(system->Keys[0]);
    p.B = Sample(system->Keys[1]);
    p.SegmentTimeLeft = system->Keys[0].Time + timeOffset;
    p.TwinkleClock = Uniform() * 0.3f;
    if (system->HardLink) {
        p.Position = frame->Interpolated;
    } else if (gFrameTime > 0.0f) {
        // Spread back along the emitter's path through this frame.
        p.Position = frame->Interpolated + frame->Motion * (timeOffset / gFrameTime);
    } else {
        // No frame time yet (a burst while a level loads): the path has no length.
        p.Position = frame->Interpolated;
    }
    const float angle = WrapAngle(frame->EmitAngle + (Uniform() - 0.5f) * system->SpawnCone * kDegreesToRadians);
    const float r = system->SpawnR.Draw();
    p.Position += Vector2(std::cos(angle), std::sin(angle)) * r;
    p.Velocity = system->Keys[0].Velocity.Draw();
    p.Alpha = p.A.Alpha;
    ++frame->LiveCount;
    return true;
}

void SpawnInitial(CSpaceFrame* frame, CSystem* system)
{
    for (int64_t i = 0;; ++i) {
        const float spread = (2.0f * Uniform() - 1.0f) * static_cast<float>(system->InitialSpawn.Spread);
        if (i >= static_cast<int64_t>(system->InitialSpawn.Base) + LuaNumberToInt(spread, 0))
            break;
        // Once a spawn is refused every later one is too: a huge burst ends here.
        if (!Spawn(frame, system, 0.0f))
            break;
    }
}

CSystem* GetSystem(const std::string& name)
{
    auto it = gSystems.find(name);
    if (it != gSystems.end())
        return it->second.get();
    std::unique_ptr<CSystem> system = LoadSystem(name);
    if (!system) {
        LogError("Loading particle system %s\n", name.c_str());
        return nullptr;
    }
    return gSystems.emplace(name, std::move(system)).first->second.get();
}

std::unique_ptr<CSystem> LoadSystem(const std::string& name)
{
    ConfigLock lock;
    if (!gTemplatesLoaded) {
        gTemplatesLoaded = true;
        RunFile("particles/templates.lua", "_particle_templates");
    }
    // A file that sets no table "Particle" must not pick up the previous file's.
    if (!LuaConfig::Execute("Particle = nil", "_particle"))
        return nullptr;
    if (!RunFile("particles/" + name + ".lua", "_particle"))
        return nullptr;
    LuaConfig config;
    std::unique_ptr<CSystem> system;
    if (config.Open("Particle")) {
        system = std::make_unique<CSystem>();
        ReadSystem(config, *system);
    }
    config.Close();
    return system;
}

CSpaceFrame* CreateSpaceFrame()
{
    auto* frame = new CSpaceFrame();
    gFrames.insert(frame);
    return frame;
}

void ReleaseSpaceFrame(CSpaceFrame* frame, bool detachAll)
{
    if (!frame)
        return;
    if (detachAll)
        frame->SetSystem(nullptr, 0.0f);
    frame->Released = true;
}

void UpdateAndDraw(Kit::Graphics* graphics, const Vector2& camera, float dt, float interpolation)
{
    gFrameTime = dt;
    for (CSpaceFrame* frame : gFrames)
        UpdateFrame(*frame, dt, interpolation);
    for (SParticle& p : LiveParticles())
        UpdateParticle(p, dt);
    if (!gDisableParticles && graphics)
        DrawParticles(*graphics, camera);
    Compact();
}

void DeleteReleasedFrames()
{
    gLiveCount = 0;
    for (auto it = gFrames.begin(); it != gFrames.end();) {
        CSpaceFrame* frame = *it++;
        if (frame->Released)
            delete frame;
    }
}

void ClearSystems()
{
    // Live particles and released frames point at their systems: they go first, or the next run's first
    // draw would read a freed system (and its image, gone with the image cache).
    DeleteReleasedFrames();
    gSystems.clear();
}

std::span<SParticle> LiveParticles()
{
    return std::span<SParticle>(gPools[gPool], static_cast<size_t>(gLiveCount));
}

} // namespace Particle
