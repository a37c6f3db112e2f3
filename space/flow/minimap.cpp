// The minimap: the level's thumbnail scaled into 256 x 256 pixels at the bottom-left corner, star, puzzle
// and enemy markers with their blink envelopes, and the drone's heading drawn with a target arrow.
#include "space/flow/minimap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "space/flow/game_assets.h"
#include "space/flow/game_context.h"
#include "space/foundation/tweak_value.h"
#include "space/objects/level_interfaces.h"
#include "space/objects/player_interface.h"
#include "space/world/image_lookup.h"
#include "space/world/mwc_random.h"
#include "space/world/physics.h"
#include "space/world/scene.h"

namespace Minimap {

SMapTransform gTransform;
std::unique_ptr<Kit::Image> gLevelImage;
std::vector<SStar> gStars;
CTargetArrow gArrow;

namespace {

// The markers.
constexpr const char* kStar = "map_star";
constexpr const char* kStarDark = "map_star_dark";
constexpr const char* kStarBlink = "map_star_blink";
constexpr const char* kPuzzlePartBlink = "map_puzzle_part_blink";
constexpr const char* kPuzzleDock = "map_puzzle_dock";
constexpr const char* kPuzzlePart = "map_puzzle_part";
constexpr const char* kEnemy = "map_enemy";

// Blink tweaks (seconds; the star part is a fraction of all stars).
float gMapStarBlinkTimeInterval = 1.5f;
float gMapStarBlinkAlphaTime = 0.5f;
float gMapStarPartToBlink = 0.15f;
float gMapPuzzleBlinkTimeInterval = 2.5f;
float gMapPuzzleBlinkAlphaTime = 0.7f;

// Blink clocks advance per draw (seconds); they are kept across levels, all but the stars' fade-in.
float gStarFadeIn = 0;
float gStarBlinkClock = 0;
float gPuzzleBlinkClock = 0;
size_t gPuzzleBlinkIndex = 0;

constexpr float kMapSize = 256.0f;       // pixels the larger side of the level spans
constexpr float kBoundsMargin = 128.0f;  // world units around the collision lines
constexpr float kScreenHeight = 600.0f;
constexpr float kStarBlinkGap = 0.7f;    // seconds of each star's cycle without a blink
constexpr float kStarPhaseStep = 0.931f; // seconds between the phases of neighbouring stars
constexpr float kArrowSize = -4.0f;      // the pointer sits on the drone's map point
constexpr float kMinHeadingSq = 1.0f / 1024.0f;

void RegisterWithin(const char* key, float* variable, float max)
{
    auto* value = RegisterTweak(key, Tweak::CreateTweakValue(variable), TweakRegistry());
    value->Group = "MiniMap";
    value->Min = 0.0f;
    value->HasMin = true;
    value->Max = max;
    value->HasMax = true;
}

// The marker's centre on the entity's map point (half sizes in whole pixels).
void DrawMarker(Kit::Graphics* g, Kit::Image* image, const Vector2& world, const Kit::Image* sizeOf = nullptr)
{
    if (!image)
        return;
    const Kit::Image* measure = sizeOf ? sizeOf : image;
    const Vector2 p = ToMap(world);
    g->DrawImage(image, static_cast<int>(p.x) - measure->GetWidth() / 2, static_cast<int>(p.y) - measure->GetHeight() / 2);
}

void DrawTinted(Kit::Graphics* g, Kit::Image* image, const Vector2& world, Kit::Color color)
{
    if (color.mAlpha == 0)
        color.mAlpha = 255;
    g->mColor = color;
    DrawMarker(g, image, world);
    g->mColor = Kit::Color::White;
}

void DrawStars(Kit::Graphics* g)
{
    Kit::Image* lit = GetCachedImage(kStar);
    Kit::Image* dark = GetCachedImage(kStarDark);
    size_t darkCount = 0;
    for (const SStar& star : gStars) {
        const bool taken = star.Bonus->IsTaken();
        darkCount += taken ? 0 : 1;
        // Both looks are placed by the lit star's size.
        DrawMarker(g, taken ? lit : dark, star.Entity->GetPos(), lit ? lit : dark);
    }
    if (darkCount == 0 ||
        static_cast<float>(darkCount) / static_cast<float>(gStars.size()) > gMapStarPartToBlink)
        return;
    gStarFadeIn = std::min(gStarFadeIn + 0.01f, 2.0f);
    const float cycle = gMapStarBlinkTimeInterval + kStarBlinkGap;
    gStarBlinkClock += 0.01f;
    if (gStarBlinkClock > cycle)
        gStarBlinkClock -= cycle;
    Kit::Image* blink = GetCachedImage(kStarBlink);
    for (size_t i = 0; i < gStars.size(); ++i) {
        if (gStars[i].Bonus->IsTaken())
            continue;
        const float phase = std::fmod(static_cast<float>(i) * kStarPhaseStep + gStarBlinkClock, cycle);
        if (phase >= kStarBlinkGap)
            DrawTinted(g, blink, gStars[i].Entity->GetPos(),
                       BlinkColor(phase - kStarBlinkGap, gMapStarBlinkAlphaTime, gMapStarBlinkTimeInterval,
                                  gStarFadeIn * 0.5f));
    }
}

void DrawPuzzleBlink(Kit::Graphics* g, const std::vector<Scene::CEntity*>& targets)
{
    if (targets.empty())
        return;
    gPuzzleBlinkClock += 0.01f;
    if (gPuzzleBlinkClock > gMapPuzzleBlinkTimeInterval) {
        gPuzzleBlinkClock -= gMapPuzzleBlinkTimeInterval;
        ++gPuzzleBlinkIndex;
    }
    // The index is kept across levels and pieces go away: past the end it starts again.
    if (gPuzzleBlinkIndex >= targets.size())
        gPuzzleBlinkIndex = 0;
    DrawTinted(g, GetCachedImage(kPuzzlePartBlink), targets[gPuzzleBlinkIndex]->GetPos(),
               BlinkColor(gPuzzleBlinkClock, gMapPuzzleBlinkAlphaTime, gMapPuzzleBlinkTimeInterval, 1.0f));
}

void DrawGoalMarkers(Kit::Graphics* g)
{
    const std::vector<Scene::CEntity*>& targets = Game::gContext.GoalTargets;
    if (Game::gContext.Goal == Game::EGoal_Puzzle) {
        if (Game::gContext.PuzzleHost)
            DrawMarker(g, GetCachedImage(kPuzzleDock), Game::gContext.PuzzleHost->GetPos());
        DrawPuzzleBlink(g, targets);
        Kit::Image* part = GetCachedImage(kPuzzlePart);
        for (Scene::CEntity* target : targets)
            DrawMarker(g, part, target->GetPos());
    } else if (Game::gContext.Goal == Game::EGoal_Creepers) {
        Kit::Image* enemy = GetCachedImage(kEnemy);
        for (Scene::CEntity* target : targets)
            DrawMarker(g, enemy, target->GetPos());
    }
}

void DrawHeading(Kit::Graphics* g)
{
    if (!gPlayerEntity)
        return;
    const Vector2 p = gPlayerEntity->GetPos();
    const BBox& bounds = Physics::gCollisionBounds;
    if (!(p.x >= bounds.minX && p.x < bounds.maxX && p.y >= bounds.minY && p.y < bounds.maxY))
        return;
    SWorldView view;
    view.CameraX = -(p.x - gTransform.OriginX) * gTransform.Scale;
    // Camera and centre together put the arrow's world point (0, 0) on the drone's map point.
    view.CameraY = -(p.y - gTransform.OriginY) * gTransform.Scale + 380.0f;
    view.CentreX = 0;
    view.CentreY = kScreenHeight - 380.0f;
    view.Graphics = g;
    gArrow.Draw(view);
}

}  // namespace

void RegisterTweaks()
{
    RegisterWithin("MapStarBlinkTimeInterval", &gMapStarBlinkTimeInterval, 5.0f);
    RegisterWithin("MapStarBlinkAlphaTime", &gMapStarBlinkAlphaTime, 2.5f);
    RegisterWithin("MapStarPartToBlink", &gMapStarPartToBlink, 1.0f);
    RegisterWithin("MapPuzzleBlinkTimeInterval", &gMapPuzzleBlinkTimeInterval, 5.0f);
    RegisterWithin("MapPuzzleBlinkAlphaTime", &gMapPuzzleBlinkAlphaTime, 2.5f);
}

Vector2 ToMap(const Vector2& world)
{
    return {(world.x - gTransform.OriginX) * gTransform.Scale,
            kScreenHeight - (world.y - gTransform.OriginY) * gTransform.Scale};
}

Kit::Color BlinkColor(float t, float ramp, float period, float k)
{
    float envelope = 1.0f;
    if (std::fabs(ramp) > 0.00001f) {
        if (t < ramp)
            envelope = t / ramp;
        else if (t > period - ramp)
            envelope = (period - t) / ramp;
    }
    // Tweaks outside their limits could push the value out of a byte.
    const float alpha = std::clamp(254.0f * k * envelope, 0.0f, 254.0f);
    return Kit::Color(255, 255, 255, 1 + static_cast<int>(alpha));
}

void Init()
{
    BBox grown = Physics::gCollisionBounds;
    grown.minX = std::ceil(grown.minX - kBoundsMargin);
    grown.minY = std::ceil(grown.minY - kBoundsMargin);
    grown.maxX = std::floor(grown.maxX + kBoundsMargin);
    grown.maxY = std::floor(grown.maxY + kBoundsMargin);
    gTransform.OriginX = grown.minX;
    gTransform.OriginY = grown.minY;
    gTransform.Scale = kMapSize / std::max(grown.maxX - grown.minX, grown.maxY - grown.minY);

    gLevelImage.reset();
    gLevelImage = LoadGameImage("levels/" + Game::gContext.LevelName + ".tga");

    gStars.clear();
    Scene::ForEachEntity(nullptr, [](void*, Scene::CEntity* entity) {
        if (auto* bonus = dynamic_cast<IBonus*>(entity); bonus && bonus->GetKind() == 0)
            gStars.push_back({bonus, entity});
        return true;
    });
    // Its own generator from the same start on every load: the order, and so the blink phases, repeat.
    SMwcRandom random{362436069u, 1234567u};
    const uint32_t n = static_cast<uint32_t>(gStars.size());
    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t i = random.Next() % n;
        const uint32_t j = random.Next() % n;
        std::swap(gStars[i], gStars[j]);
    }
}

void Release()
{
    gLevelImage.reset();
    gStars.clear();
}

void StartLevel()
{
    gStarFadeIn = 0;
    PreloadImages({kStar, kStarDark, kStarBlink, kPuzzlePartBlink, kPuzzleDock, kPuzzlePart, kEnemy});
}

void Update()
{
    const Vector2 velocity = gPlayer ? gPlayer->GetVelocity() : Vector2();
    Vector2 heading(0, 1);
    if (velocity.LengthSq() > kMinHeadingSq) {
        heading = velocity;
    } else if (!Game::gContext.PlayerStarts.empty()) {
        if (auto* start = dynamic_cast<IPlayerStart*>(Game::gContext.PlayerStarts.front()))
            heading = start->GetDirection();
    }
    gArrow.Update(Vector2(0, 0), heading, kArrowSize);
}

void Draw(Kit::Graphics* g)
{
    g->PushState();
    g->mColorizeImages = true;
    g->mColor = Kit::Color::White;
    if (gLevelImage)
        g->DrawImage(gLevelImage.get(), 0, static_cast<int>(kScreenHeight) - gLevelImage->GetHeight());
    DrawStars(g);
    DrawGoalMarkers(g);
    DrawHeading(g);
    g->PopState();
}

float GetStarFadeIn()
{
    return gStarFadeIn;
}

float GetStarBlinkClock()
{
    return gStarBlinkClock;
}

}  // namespace Minimap
