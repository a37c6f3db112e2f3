// The dressing of the level's collision lines: asteroid rows, wall piece chains and flat wall tiles.
#include "space/objects/terrain.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/graphics/stereo_output.h"
#include "space/flow/game_context.h"
#include "space/foundation/base/error_report.h"
#include "space/foundation/base/log.h"
#include "space/foundation/base/text_buffer.h"
#include "space/foundation/file_io.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tweaks.h"
#include "space/world/mwc_random.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"
#include "space/world/track_line.h"

// Weights are relative. BuildTerrain recomputes each Radius as half the Size and divides the
// Weights by their sum of 1.51, so the largest kind ends near 0.0066.
SAsteroidKind gAsteroidKinds[3] = {
    {128, "planet256", 0.01f, 22500.0f, 64.0f},
    {64, "planet128", 0.5f, 16384.0f, 32.0f},
    {32, "planet64", 1.0f, 4096.0f, 16.0f},
};

STerrainTweaks gTerrainTweaks;

void RegisterTerrainTweaks()
{
    RegisterObjectTweak("RampInterval", &gTerrainTweaks.RampInterval, "General");
    RegisterObjectTweak("RampGlowColor", &gTerrainTweaks.RampGlowColor, "");
    RegisterObjectTweak("SimpleRampGlowColor", &gTerrainTweaks.SimpleRampGlowColor, "");
    RegisterObjectTweak("KillerWallInterval", &gTerrainTweaks.KillerWallInterval, "");
}

// BuildTerrain appends one slot character, which CPlanet::OnContact overwrites with the size digit
// before each bounce sound.
std::string gPlanetSoundPrefix = "planet_bounce";
// The frame picked last, so that two planets made in a row differ.
int gLastPlanetFrame = 0;

namespace {

// Half the eye distance over the screen distance of the fake-3D bands at their built-in 400 units: how far
// apart the two eyes see a planet at the deepest phase, per unit of the 300-pixel spread.
constexpr float kPlanetStereoShift = 10.0f / (2.0f * 400.0f);
// A bounce sound at most once in this many ticks per planet.
constexpr int kBounceSoundTicks = 40;
// Ticks a pushed planet springs back before it may stop at its rest position.
constexpr int kSpringTicks = 100;
// A tick count above kBounceSoundTicks, so a reset or sleeping planet sounds on its next player
// contact.
constexpr int kIdleTicks = 999;
constexpr int kBounceSoundGroup = 7;
// Flat walls lie on a grid of this many world units; tiles are drawn from their lower-left corner.
constexpr int kFlatGrid = 50;
// Subtracted from each snapped grid point to give the tile's drawing corner.
constexpr int kFlatTileOffset = 32;
// Below this asteroid scale the planets (drawn at full size whatever the scale) lie on top of each other and
// a long line would get millions of them; at 0 or below the walk along the line never moves on.
constexpr float kMinAsteroidScale = 1.0f / 16.0f;

// Picks planet frames; the same start as the second particle system's generators, alive for the whole run.
SMwcRandom gPlanetFrameRandom{0x159A55E5u, 1234567u};

// Callers pass more than one frame. With one frame the only value is 0, which could equal
// gLastPlanetFrame, and the loop would repeat forever.
int NextPlanetFrame(int frames)
{
    int frame = 0;
    do
        frame = static_cast<int>(gPlanetFrameRandom.Next() % static_cast<uint32_t>(frames));
    while (frame == gLastPlanetFrame);
    gLastPlanetFrame = frame;
    return frame;
}

// Lower points draw later: y 100 gives order 32667 and y 200 gives 32567.
uint16_t OrderForY(float y)
{
    return static_cast<uint16_t>(32767 - static_cast<int>(y));
}

Vector2 FloorPoint(const Vector2& p)
{
    return Vector2(std::floor(p.x), std::floor(p.y));
}

// Pieces spaced gTerrainTweaks.RampInterval apart along the track, half a space in from each end, linked in order.
template <class TPiece>
void BuildChain(const CTrackLine& track, bool orderByCount)
{
    const float interval = gTerrainTweaks.RampInterval;
    // The negated test also turns away a NaN interval.
    if (!(interval > 0.0f)) {
        LogWarn("RampInterval %g is not above 0: no wall pieces\n", static_cast<double>(interval));
        return;
    }
    const float length = track.TotalLength;
    // Example: length 250 and interval 60 give n 4 and step 62.5, with pieces at 31.25, 93.75,
    // 156.25 and 218.75.
    const int n = static_cast<int>(length / interval);
    if (n <= 0)
        return;
    const float step = length / static_cast<float>(n);
    float d = step / 2.0f;
    unsigned counter = 1;
    CWallPiece* first = nullptr;
    CWallPiece* last = nullptr;
    while (d < length) {
        const Vector2 p = track.GetPointAt(d);
        // The counter becomes the piece's 16-bit order when ordering by count, so the check fires
        // when it reaches 65536.
        if ((counter & 0xFFFFu) == 0)
            ReportError("Cannot assign valid order to slide wall element. Wall is too long?");
        // Near the end look 5 units back instead of wrapping to the line's start.
        const float h = length <= d + 5.0f ? -5.0f : 5.0f;
        Vector2 direction = track.GetPointAt(d + h) - p;
        direction.Normalize();
        // The direction was taken backwards, so it is flipped to point forward along the line like
        // the others.
        if (h < 0.0f)
            direction = direction * -1.0f;
        const uint16_t order = orderByCount ? static_cast<uint16_t>(counter) : OrderForY(p.y);
        auto* piece = new TPiece(direction, order);
        Scene::AddEntity(BBox(-interval, -interval, interval, interval), FloorPoint(p), piece);
        piece->mPrev = last;
        if (last)
            last->mNext = piece;
        else
            first = piece;
        last = piece;
        ++counter;
        d += step;
    }
    // On a closed line the last piece links back to the first, so the chain has no ends.
    if (track.Closed && first) {
        last->mNext = first;
        first->mPrev = last;
    }
}

// Rounds off / 50 to the nearest whole number, halves going up.
int SnapOffset(int off)
{
    // Example: 74 gives floor(1.98) = 1, so 50; 75 gives 100; -25 gives floor(0) = 0.
    return static_cast<int>(std::floor(static_cast<double>(off) / kFlatGrid + 0.5)) * kFlatGrid;
}

void AddFlatTile(int frame, int x, int y)
{
    auto* tile = new CFlatPiece(frame, OrderForY(static_cast<float>(y)));
    Scene::AddEntity(BBox(-25, -25, 25, 25), Vector2(static_cast<float>(x), static_cast<float>(y)), tile);
}

struct SIntPoint {
    int x;
    int y;
    bool operator==(const SIntPoint&) const = default;
};

} // namespace

namespace Terrain {

// The text is wrapped as the body of a Lua table named AsteroidScale. The theme's entry supplies
// the scale at index 1 and the sound prefix at index 2, and anything missing keeps the defaults in
// SAsteroidSettings.
SAsteroidSettings ParseAsteroidSettings(std::string_view text, const std::string& theme)
{
    SAsteroidSettings settings;
    std::string code = "AsteroidScale={";
    code.append(text);
    code += "\n}";
    std::string error;
    if (!LuaConfig::Execute(code, "AsteroidScale", &error)) {
        LogWarn("asteroids.lua: %s\n", error.c_str());
        return settings;
    }
    LuaConfig config;
    if (config.Open("AsteroidScale") && config.OpenString(theme)) {
        settings.Scale = config.GetFloatAt(1, settings.Scale);
        settings.SoundPrefix = config.GetStringAt(2, settings.SoundPrefix);
    }
    config.Close();
    config.Close();
    // An infinite scale puts the planets at an infinite distance along the line.
    if (!(settings.Scale >= kMinAsteroidScale) || !std::isfinite(settings.Scale)) {
        LogWarn("asteroids.lua: scale %g of theme '%s' is not a number from 1/16 up; using 1\n",
                static_cast<double>(settings.Scale), theme.c_str());
        settings.Scale = 1.0f;
    }
    return settings;
}

// The walk starts 20 units before the line and may end 20 beyond it. Each planet is centred 0.8 of
// its span past pos, and pos then moves on 1.6 spans. At least one planet is placed even on a line
// of zero length.
void PlaceAsteroids(const CTrackLine& track, unsigned lineIndex, float scale)
{
    // The line's own generator: a line gets the same kinds and spacing at every load.
    SMwcRandom random{456u, lineIndex};
    const float length = track.TotalLength;
    float pos = -20.0f;
    for (bool last = false; !last;) {
        // u lies in 0..1 and is matched against the weights, which BuildTerrain scales to sum to
        // 1; kind 2 covers rounding left over past the last weight.
        float u = static_cast<float>(random.Next() & 0xFFFFu) / 65535.0f;
        int kind = 2;
        for (int k = 0; k < 3; ++k) {
            if (gAsteroidKinds[k].Weight >= u) {
                kind = k;
                break;
            }
            u -= gAsteroidKinds[k].Weight;
        }
        auto span = [scale](int k) { return (gAsteroidKinds[k].Radius + 5.0f) * scale; };
        int fit = -1;
        // If the chosen kind does not fit before the end, the next smaller kind is tried. If none
        // fits, the smallest kind is placed and the walk stops.
        for (int j = kind; j < 3; ++j)
            if (pos + 1.6f * span(j) <= length + 20.0f) {
                fit = j;
                break;
            }
        if (fit < 0) {
            fit = 2;
            last = true;
        }
        Vector2 point = track.GetPointAt(pos + 0.8f * span(fit));
        // The jitter of up to 4 units in x and y comes from GameRandom, not from the line's own
        // generator.
        point.x += (static_cast<float>(GameRandom::Next()) / GameRandom::kMax * 2.0f - 1.0f) * 4.0f;
        point.y += (static_cast<float>(GameRandom::Next()) / GameRandom::kMax * 2.0f - 1.0f) * 4.0f;
        const float half = gAsteroidKinds[fit].Radius + 5.0f;
        Scene::AddEntity(BBox(-half, -half, half, half), FloorPoint(point), new CPlanet(fit));
        pos += 1.6f * span(fit);
    }
}

void BuildSlideWall(const CTrackLine& track)
{
    BuildChain<CSlideRampPiece>(track, true);
}

void BuildRampWall(const CTrackLine& track)
{
    BuildChain<CRampPiece>(track, false);
}

void BuildKillerWall(const CTrackLine& track)
{
    BuildChain<CKillerPiece>(track, false);
}

// Points are snapped relative to the first point, so the first point stays where it is and the
// others land on the 50-unit grid around it. Each segment gets straight tiles at its grid steps,
// and each inner vertex (every vertex on a closed wall) gets a corner tile.
void BuildFlatWalls(const std::vector<Vector2>& points, bool closed)
{
    if (points.empty())
        return;
    const Vector2 first = points[0];
    const int x0 = static_cast<int>(first.x);
    const int y0 = static_cast<int>(first.y);
    std::vector<SIntPoint> snapped;
    snapped.reserve(points.size());
    for (const Vector2& p : points)
        snapped.push_back({x0 + SnapOffset(static_cast<int>(p.x - first.x)),
                           y0 + SnapOffset(static_cast<int>(p.y - first.y))});
    // A wall that snaps to one point has no side to draw.
    if (std::all_of(snapped.begin(), snapped.end(), [&](const SIntPoint& p) { return p == snapped[0]; }))
        return;
    const size_t n = snapped.size();
    const size_t segments = closed ? n : n - 1;
    static constexpr int kStraightFrames[4] = {5, 7, 2, 4};
    static constexpr int kCornerFrames[4] = {8, 6, 3, 1};
    for (size_t s = 0; s < segments; ++s) {
        const SIntPoint a = snapped[s];
        const SIntPoint b = snapped[(s + 1) % n];
        const int dx = b.x - a.x;
        const int dy = b.y - a.y;
        // Steps are counted on the longer axis, and the integer division in the tile loop spreads
        // the shorter axis over them.
        const int steps = std::max(std::abs(dx), std::abs(dy)) / kFlatGrid;
        const bool firstOfOpen = !closed && s == 0;
        const bool lastOfOpen = !closed && s + 1 == segments;
        if (steps > 0) {
            // Bit 0 is set when -dx > dy and bit 1 when dx > dy; the tables hold 1-based frames.
            // Example: dx 100, dy 0 gives index 2, so frame 2 - 1 = 1.
            const int frame = kStraightFrames[(-dx > dy ? 1 : 0) + (dx > dy ? 2 : 0)] - 1;
            // Inner ends are left to the corner tiles, while an open wall also puts straight tiles
            // on its two end points.
            const int t0 = firstOfOpen ? 0 : 1;
            const int t1 = lastOfOpen ? steps + 1 : steps;
            for (int t = t0; t < t1; ++t)
                AddFlatTile(frame, a.x - kFlatTileOffset + t * dx / steps, a.y - kFlatTileOffset + t * dy / steps);
        }
        if (lastOfOpen)
            continue;
        const SIntPoint c = snapped[(s + 2) % n];
        const int ndx = c.x - b.x;
        const int ndy = c.y - b.y;
        // The index comes from how the direction turns. Example: dx 100, dy 0 followed by ndx 0,
        // ndy 100 gives index 2, so frame 3 - 1 = 2.
        const int frame = kCornerFrames[(ndx - dx > 0 ? 1 : 0) + (ndy - dy > 0 ? 2 : 0)] - 1;
        AddFlatTile(frame, b.x - kFlatTileOffset, b.y - kFlatTileOffset);
    }
}

// The order is: read the asteroid settings, prepare the sound prefix and the kinds, then dress
// each collision line by its material. Material 3 becomes flat walls, 0 asteroids, 1 slide walls,
// 2 killer walls and 8 ramp walls; other materials get nothing.
void BuildTerrain()
{
    SAsteroidSettings settings;
    const std::string& theme = Game::gContext.Theme;
    {
        size_t size = 0;
        TextBuffer text(IO::ReadWholeFile("asteroids.lua", &size));
        if (text)
            settings = ParseAsteroidSettings({text.Get(), size}, theme);
        else
            LogWarn("No asteroids.lua: planets at scale 1 with sound \"planet_bounce\"\n");
    }
    gPlanetSoundPrefix = settings.SoundPrefix;
    if (gPlanetSoundPrefix.empty())
        LevelObjects::ReportCheck("planet", 816, "!SoundPrefix.empty()");
    // The slot for the size digit of each bounce.
    gPlanetSoundPrefix += 'x';

    float total = 0.0f;
    for (SAsteroidKind& kind : gAsteroidKinds) {
        // The Radius is always recomputed from the Size. Because the weights already sum to 1
        // after one call, a later call divides them by 1 and leaves them unchanged.
        kind.Radius = static_cast<float>(kind.Size) * 0.5f;
        total += kind.Weight;
    }
    for (SAsteroidKind& kind : gAsteroidKinds)
        kind.Weight /= total;

    for (size_t i = 0; i < Physics::Lines.size(); ++i) {
        const Physics::SLineSource& line = Physics::Lines[i];
        if (line.Material == 3) {
            BuildFlatWalls(line.Points, line.IsClosed);
            continue;
        }
        CTrackLine track;
        track.Closed = line.IsClosed;
        for (const Vector2& p : line.Points)
            track.Points.push_back({p.x, p.y});
        track.UpdateLengths();
        switch (line.Material) {
        case 0:
            PlaceAsteroids(track, static_cast<unsigned>(i), settings.Scale);
            break;
        case 1:
            BuildSlideWall(track);
            break;
        case 2:
            BuildKillerWall(track);
            break;
        case 8:
            BuildRampWall(track);
            break;
        default:
            break;
        }
    }
}

// Declared for tests in tests/support/game/run_state_resets.h.
void ResetRunStateForTesting()
{
    // This returns the frame generator to its start and clears the last frame, so planets get the
    // same frames again in the same order.
    gPlanetFrameRandom = SMwcRandom{0x159A55E5u, 1234567u};
    gLastPlanetFrame = 0;
}

} // namespace Terrain

// ---- planets ----------------------------------------------------------------------------------------------

CPlanet::CPlanet(int kind)
    : Scene::CBodyAnimEntity(false), mKind(kind), mPhase(0)
{
    // The phase, a value from 0 to 65534, is used both as the draw order and as the stereo depth
    // in OnDraw. The body's radius is the kind's radius.
    const SAsteroidKind& def = gAsteroidKinds[kind];
    const std::string& theme = Game::gContext.Theme;
    mAnim->SetAnimation(theme.empty() ? def.AnimationName : theme + "/" + def.AnimationName);
    const int frames = mAnim->GetNumFrames();
    mAnim->SetFrame(frames > 1 ? NextPlanetFrame(frames) : 0);
    mAnim->SetLayer(900);
    mPhase = static_cast<uint16_t>(GameRandom::Next() % 65535);
    mAnim->SetOrder(mPhase);
    mAnim->SetUpdateCallback(this, &CPlanet::OnDraw);
    mBody = Physics::CreateBody(this, def.Radius);
}

void CPlanet::OnDraw(void* self, const Animation::SDrawContext&)
{
    auto* planet = static_cast<CPlanet*>(self);
    float shift = 0.0f;
    if (gStereoActive) {
        // Each planet at a depth of its own: the eyes see it up to 150 x shift apart.
        shift = (0.5f - static_cast<float>(planet->mPhase) / 65535.0f) * 300.0f * kPlanetStereoShift;
        if (gStereoEye == 0)
            shift = -shift;
    }
    planet->mAnim->ResetPosition(shift, 0.0f);
}

void CPlanet::OnAddedToScene()
{
    // The rest position is the point the planet springs back to in Update and returns to on Reset.
    mRestPos = GetPos();
}

void CPlanet::Reset()
{
    ResetPos(mRestPos);
    mBody->SetVelocity(Vector2());
    // Idle ticks let the first player contact after a reset play a sound.
    mTicks = kIdleTicks;
}

void CPlanet::OnContact(const Physics::SContacts& contacts)
{
    // Only the first contact is looked at, and mines never push a planet.
    Scene::CEntity* other = contacts.Contacts[0].Other;
    if (!other || (other->GetTypeFlags() & ETF_Mine))
        return;
    const Vector2 away = other->GetPos() - GetPos();
    const float dist = away.Length();
    const float radius = mBody->GetRadius();
    const float reach = radius + 32.0f;
    // f is negative inside the reach, so the push sends the planet away from the other entity.
    // Example: radius 16 gives reach 48; at dist 40, f is -0.2 and size is 2, so the push is 1.5 ×
    // 40 = 60 units. A radius of 64 divides by 64 instead of 4. The lower bound on dist keeps the
    // division away from zero.
    if (dist < reach && dist > 1.0f / 1024.0f) {
        // Small asteroids give way much more than large ones: the push falls with the square of the radius.
        const float f = (dist - reach) / dist;
        const float size = radius / 8.0f;
        const Vector2 push = away * (f * 30.0f / (size * size));
        mBody->SetVelocity(mBody->GetVelocity() + push);
        Scene::AddDynamic(this);
    }
    if (other->GetTypeFlags() & ETF_Player) {
        if (mTicks > kBounceSoundTicks && !gPlanetSoundPrefix.empty()) {
            // Kind 0, the largest, writes '2' and kind 2 writes '0'. Every player contact sets
            // mTicks to 0, so a planet in constant contact stays silent until 40 ticks after the
            // last touch.
            gPlanetSoundPrefix.back() = static_cast<char>('0' + (2 - mKind));
            Sound::Play(gPlanetSoundPrefix, kBounceSoundGroup, false);
        }
        mTicks = 0;
    }
}

bool CPlanet::Update()
{
    ++mTicks;
    const Vector2 v = mBody->GetVelocity();
    const Vector2 d = mRestPos - GetPos();
    // A pushed planet springs back for at least 100 ticks, then stops once it is within 1 unit of
    // rest.
    if (mTicks > kSpringTicks && d.LengthSq() <= 1.0f) {
        mBody->SetVelocity(Vector2());
        return false;
    }
    // The spring adds d × 1000/Mass and then damps by 5%. A Mass of 4096 gives about 0.244 per
    // unit of offset and 22500 gives about 0.044, so larger planets return more slowly.
    mBody->SetVelocity((v + d * (0.01f * 100000.0f / gAsteroidKinds[mKind].Mass)) * 0.95f);
    if (mBody->IsAwake())
        return true;
    // A sleeping body is marked idle so its next player contact sounds.
    mTicks = kIdleTicks;
    return false;
}

void CPlanet::AddStateHash(SStateHash& hash) const
{
    hash.Add(mKind);
    hash.Add(mPhase);
    hash.Add(mRestPos);
    hash.Add(mTicks);
}

// ---- wall pieces ------------------------------------------------------------------------------------------

CWallPiece::CWallPiece(const std::vector<const char*>& names, int16_t layer, uint16_t order)
    : Scene::CEntity(false)
{
    // Each name gets its own animation with orders order, order+1, and so on, so later animations
    // (such as a glow) draw after the base. The uint16_t cast wraps at 65536.
    for (size_t i = 0; i < names.size(); ++i) {
        mAnims.emplace_back(Animation::CreateInstance(this));
        Animation::SInstance& anim = *mAnims.back();
        anim.SetAnimation(names[i]);
        anim.SetLayer(layer);
        anim.SetOrder(static_cast<uint16_t>(order + i));
    }
}

Animation::SInstance* CWallPiece::GetAnimation(int index)
{
    return mAnims[static_cast<size_t>(index)].get();
}

void CWallPiece::SetFrameOf(int index, int frame)
{
    mAnims[static_cast<size_t>(index)]->SetFrame(frame);
}

void CWallPiece::AddStateHash(SStateHash& hash) const
{
    for (const auto& anim : mAnims)
        LevelObjects::AddAnimationHash(hash, anim.get());
}

CSlideRampPiece::CSlideRampPiece(const Vector2& direction, uint16_t order) : CWallPiece({"sliding_ramp"}, -100, order)
{
    SetFrameOf(0, LevelObjects::FrameForDirection(mAnims[0]->GetNumFrames(), direction));
}

void CSlideRampPiece::SetGlow(int alpha)
{
    Animation::SInstance& anim = *mAnims[0];
    if (alpha <= 0) {
        anim.SetColor(-1);
        anim.SetGlow(0);
        return;
    }
    SColor tint;
    // The tint moves from white toward RampGlowColor by alpha/255 and is always fully opaque; an
    // alpha of 0 or less clears the colour and the glow.
    SColor::Lerp(SColor(0xFFFFFFu), SColor(gTerrainTweaks.RampGlowColor), tint, static_cast<float>(alpha) / 255.0f);
    tint.a = 255;
    anim.SetColor(static_cast<int>(tint.Uint));
    anim.SetGlow(alpha);
}

CRampPiece::CRampPiece(const Vector2& direction, uint16_t order)
    : CWallPiece({"simple_ramp", "simple_ramp_glow"}, 900, order)
{
    const int frame = LevelObjects::FrameForDirection(mAnims[0]->GetNumFrames(), direction);
    SetFrameOf(0, frame);
    SetFrameOf(1, frame);
    // Both animations share the direction frame; the glow stays hidden until SetGlow gets a
    // positive alpha.
    mAnims[1]->SetVisible(false);
}

void CRampPiece::SetGlow(int alpha)
{
    Animation::SInstance& glow = *mAnims[1];
    if (alpha <= 0) {
        glow.SetVisible(false);
        return;
    }
    // The alpha, capped at 255, goes in the top byte over white: 128 gives 0x80FFFFFF.
    glow.SetColor(static_cast<int>((static_cast<unsigned>(std::min(alpha, 255)) << 24) | 0xFFFFFFu));
    glow.SetVisible(true);
}

CKillerPiece::CKillerPiece(const Vector2& direction, uint16_t order) : CWallPiece({"killer_ramp"}, 920, order)
{
    SetFrameOf(0, LevelObjects::FrameForDirection(mAnims[0]->GetNumFrames(), direction));
}

CFlatPiece::CFlatPiece(int frame, uint16_t order) : CWallPiece({"flatwalls"}, -100, order)
{
    SetFrameOf(0, frame);
}
