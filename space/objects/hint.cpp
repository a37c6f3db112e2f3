// Hint lines and their waymarks: placement along the "hint_" splines, curvature colours, the travelling
// pulse, the line combo and its flashes.
#include "space/objects/hint.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "space/flow/game_shell.h"
#include "space/foundation/base/log.h"
#include "space/foundation/lua_config.h"
#include "space/foundation/translated_format.h"
#include "space/objects/level_object_util.h"
#include "space/objects/object_tweaks.h"
#include "space/objects/player_interface.h"
#include "space/world/camera.h"
#include "space/world/sound.h"
#include "space/world/state_hash.h"

SHintTweaks gHintTweaks;

void RegisterHintTweaks()
{
    const struct {
        const char* Key;
        unsigned* Field;
        const char* Group;
    } colors[] = {{"HintStraightColor", &gHintTweaks.StraightColor, "Hints"},
                  {"HintCurvedColor", &gHintTweaks.CurvedColor, "Hints"},
                  {"HintPositiveColor", &gHintTweaks.PositiveColor, ""},
                  {"HintNegativeColor", &gHintTweaks.NegativeColor, ""}};
    // Each of the four colour tweaks, two of them with an empty group, is flagged EVF_Color.
    for (const auto& color : colors)
        RegisterObjectTweak(color.Key, color.Field, color.Group)->Flags = Value::EVF_Color;
    RegisterObjectTweak("HintAniSpeed", &gHintTweaks.AniSpeed, "General");
}

namespace {

constexpr float kPieceRadius = 32.0f; // world units
constexpr int16_t kPieceLayer = 950;
// A waymark counts when the drone is at most this far past it along the line (world units).
constexpr float kPassDepth = 20.0f;
// Piece 0 keeps ticking while the camera is this close to the line's box (world units).
constexpr float kWakeMargin = 450.0f;
// Waymarks before the colour fade of passed ones bottoms out.
constexpr int kTrailLength = 10;
constexpr int kWavePeriod = 20; // pulse wave length in waymarks
constexpr uint32_t kRed = 0x00FF0000u;
constexpr uint32_t kWhite = 0x00FFFFFFu;

uint32_t WithAlpha(uint32_t rgb, int alpha)
{
    // The alpha is clamped to 0 to 255 and replaces the top byte: WithAlpha(0x00FF0000, 300) gives
    // 0xFFFF0000.
    return (rgb & 0x00FFFFFFu) | (static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24);
}

void ShowLineCombo(int score, uint32_t color)
{
    Game::Shell().ShowTutorialMessage(FormatTranslated("$$LINE_COMBO$$line combo %d", score), SColor(color), 0.1f, 0.2f);
}

// Angle between two unit directions as a part of a half turn; a dot product rounded past ±1 is clamped.
float TurnWeight(const Vector2& a, const Vector2& b)
{
    const float dot = std::clamp(a.x * b.x + a.y * b.y, -1.0f, 1.0f);
    // The same direction gives 0, a right angle 0.5 and opposite directions 1.
    return std::acos(dot) / kPi;
}

} // namespace

// ---- line -----------------------------------------------------------------------------------------------------

void CHintLine::Clear()
{
    // Completions goes back to 0 as well, so after a reset the combo's points are no longer
    // halved.
    State = EHLS_Idle;
    NextIndex = 0;
    Timer = 0;
    Score = 0;
    ShownScore = 0;
    Wave = 0;
    SubTick = 0;
    Completions = 0;
}

void CHintLine::OnWaymarkPassed(float weight)
{
    if (State != EHLS_Idle)
        return;
    // Each pass scores 20 plus up to 10 for a curved waymark, halved once for each completion so
    // far: weight 1 after one completion gives 30 >> 1 = 15.
    Score += (20 + static_cast<int>(10.0f * weight)) >> Completions;
    // Each pass restarts the countdown to the reset flash.
    Timer = 0;
    ++NextIndex;
    if (NextIndex < Pieces.size()) {
        Sound::Play("hint_combo", 0, false);
        return;
    }
    // Once the last piece is passed the line flashes, and the whole score it built up goes to the
    // player at once.
    Sound::Play(Pieces.size() >= 10 ? "hint_combo_complete" : "hint_combo_complete_small", 0, false);
    NextIndex = 0;
    State = EHLS_CompleteFlash;
    if (gPlayer)
        gPlayer->AddScore(Score);
}

bool CHintLine::Update()
{
    // Wave advances on every second tick and wraps at kWavePeriod times the number of pieces.
    ++SubTick;
    ++Timer;
    if (SubTick == 2) {
        Wave = (Wave + 1) % (static_cast<unsigned>(kWavePeriod) * static_cast<unsigned>(Pieces.size()));
        SubTick = 0;
    }
    switch (State) {
    case EHLS_Idle:
        UpdateIdle();
        break;
    case EHLS_ResetFlash:
        UpdateResetFlash();
        return true;
    case EHLS_CompleteFlash:
        UpdateCompleteFlash();
        return State != EHLS_Done;
    case EHLS_Done:
        return false;
    }
    // A line that is flashing or has progress keeps ticking wherever the camera is, so its
    // countdown and flashes run to their end.
    if (State != EHLS_Idle || NextIndex > 0)
        return true;
    // An idle line far from the camera sleeps until piece 0 is drawn again.
    const BBox box = Pieces[0]->GetWorldBox();
    const Vector2& camera = gCamera.Pos;
    return camera.x >= box.minX - kWakeMargin && camera.x < box.maxX + kWakeMargin &&
           camera.y >= box.minY - kWakeMargin && camera.y < box.maxY + kWakeMargin;
}

void CHintLine::UpdateIdle()
{
    if (NextIndex > 0) {
        // The shown score climbs by a tenth of the gap each tick, at least 1 and never past Score:
        // from 0 towards 50 it goes 5, 9, 13 and on.
        ShownScore = std::min(ShownScore + std::max((Score - ShownScore) / 10, 1), Score);
        ShowLineCombo(ShownScore, gHintTweaks.PositiveColor);
    }
    for (unsigned i = 0; i < Pieces.size(); ++i) {
        if (i >= NextIndex) {
            const float wave = std::sin(static_cast<float>(Phase(i)) * 2.0f * kPi / kWavePeriod);
            // Waymarks still ahead show the contour, with an alpha that swings between 164 and 200
            // with the wave.
            const int h = static_cast<int>((wave + 1.0f) * 36.0f * 0.5f + 164.0f);
            Pieces[i]->SetLook(CHintPiece::eContour, Fade(h));
        } else {
            const int k = static_cast<int>(NextIndex - i);
            // Passed waymarks show the full look, dimmer the further back they are: one behind
            // gives 243, ten behind 130, and any older one stays at 130.
            const int b = k > kTrailLength ? 130 : 255 - k * 125 / kTrailLength;
            Pieces[i]->SetLook(CHintPiece::eFull, Fade(b));
        }
    }
    // Timer counts ticks since the last pass, so kResetTicks ticks without a pass drop the
    // progress, but only when there is some.
    if (Timer == kResetTicks && NextIndex > 0) {
        Sound::Play("hint_combo_reset", 0, false);
        State = EHLS_ResetFlash;
        Timer = 0;
    }
}

void CHintLine::UpdateResetFlash()
{
    // blink holds on 4 and 5 of every 6 ticks, switching the passed pieces between the full look
    // and the red reset look.
    const bool blink = Timer % 6 > 3;
    for (unsigned i = 0; i < Pieces.size(); ++i) {
        const unsigned phase = Phase(i);
        // Pieces whose phase is 0 to 7 get 155 to 190, all others 100.
        const int b = phase <= 7 ? static_cast<int>(phase) * 5 + 155 : 100;
        int kind = CHintPiece::eContour;
        if (i < NextIndex)
            kind = blink ? CHintPiece::eFull : CHintPiece::eReset;
        Pieces[i]->SetLook(kind, Fade(b));
    }
    ShowLineCombo(ShownScore, blink ? gHintTweaks.PositiveColor : gHintTweaks.NegativeColor);
    // When the flash ends, the progress and both scores are gone and the line is idle again.
    if (Timer == kFlashTicks) {
        State = EHLS_Idle;
        Score = ShownScore = 0;
        NextIndex = 0;
        Timer = 0;
    }
}

void CHintLine::UpdateCompleteFlash()
{
    ShownScore = Score;
    // White on ticks 0 to 3 of every 6, the positive colour on 4 and 5.
    const uint32_t color = Timer % 6 <= 3 ? kWhite : gHintTweaks.PositiveColor;
    for (CHintPiece* piece : Pieces)
        piece->SetFullColor(WithAlpha(color, Fade(255)));
    ShowLineCombo(ShownScore, color);
    if (Timer != kFlashTicks)
        return;
    ++Completions;
    NextIndex = 0;
    Timer = Score = ShownScore = 0;
    // After kMaxCompletions completions the line stops for good, with its pieces hidden and piece
    // 0 no longer ticking; otherwise it starts again with every contour at alpha 0.
    if (Completions >= kMaxCompletions) {
        State = EHLS_Done;
        for (CHintPiece* piece : Pieces)
            piece->GetAnimation(0)->SetVisible(false);
        return;
    }
    State = EHLS_Idle;
    for (CHintPiece* piece : Pieces)
        piece->SetLook(CHintPiece::eContour, 0);
}

void CHintLine::AddStateHash(SStateHash& hash) const
{
    hash.Add(State);
    hash.Add(NextIndex);
    hash.Add(Timer);
    hash.Add(Score);
    hash.Add(ShownScore);
    hash.Add(Wave);
    hash.Add(SubTick);
    hash.Add(Completions);
}

// ---- piece ----------------------------------------------------------------------------------------------------

CHintPiece::CHintPiece(int index, CHintLine* line, float weight, const SWaymark& waymark)
    : Scene::CBodyAnimEntity(false), mIndex(index), mLine(line), mWeight(weight),
      mDirection(waymark.Direction)
{
    mBody = Physics::CreateBody(this, kPieceRadius);
    mAnim->SetLayer(kPieceLayer);
    mAnim->SetAnimation("waymark");
    mAnim->SetFrame(LevelObjects::FrameForDirection(mAnim->GetNumFrames(), waymark.Direction));
    // mFullLook starts true so that the SetLook below really switches to the contour animation
    // instead of returning early in SwitchLook.
    mFullLook = true;
    SetLook(eContour, 0);
    // Piece 0 runs the whole line, but only while it is seen: its draw wakes it.
    if (index == 0)
        mAnim->SetUpdateCallback(this, &CHintPiece::OnDrawn);
}

CHintPiece::~CHintPiece() = default;

void CHintPiece::OnDrawn(void* self, const Animation::SDrawContext&)
{
    Scene::AddDynamic(static_cast<CHintPiece*>(self));
}

void CHintPiece::SwitchLook(bool full)
{
    if (full == mFullLook)
        return;
    // The time state is carried across the change of animation, so the new one continues at the
    // old one's time.
    int state[2] = {0, 0};
    mAnim->GetTimeState(state);
    mAnim->SetAnimation(full ? "waymark" : "waymark_contour");
    mAnim->SetTimeState(state);
    mFullLook = full;
}

void CHintPiece::SetLook(int kind, int alpha)
{
    SwitchLook(kind == eFull);
    // The reset look is always red; the others mix the straight and curved colours by the piece's
    // weight, 0 giving the straight colour and 1 the curved one.
    uint32_t rgb = kRed;
    if (kind != eReset) {
        SColor mixed;
        SColor::Lerp(SColor(gHintTweaks.StraightColor), SColor(gHintTweaks.CurvedColor), mixed, mWeight);
        rgb = mixed.Uint;
    }
    mAnim->SetColor(static_cast<int>(WithAlpha(rgb, alpha)));
}

void CHintPiece::SetFullColor(uint32_t argb)
{
    // Unlike SetLook, this takes the colour as given, alpha included, with no weight mix.
    SwitchLook(true);
    mAnim->SetColor(static_cast<int>(argb));
}

bool CHintPiece::Update()
{
    // Only piece 0 ticks the line; any other piece returns false at once.
    return mIndex == 0 && mLine->Update();
}

void CHintPiece::Reset()
{
    // Piece 0 clears the line and makes itself dynamic again, so the line runs again even after it
    // slept or finished.
    if (mIndex == 0)
        mLine->Clear();
    SetLook(eContour, 0);
    mAnim->SetVisible(true);
    if (mIndex == 0)
        Scene::AddDynamic(this);
}

void CHintPiece::OnContact(const Physics::SContacts& contacts)
{
    CHintLine& line = *mLine;
    // A pass counts only at the next waymark in order and never during the completion flash;
    // during the reset flash OnWaymarkPassed ignores it.
    if (line.State == EHLS_CompleteFlash || static_cast<unsigned>(mIndex) != line.NextIndex ||
        !LevelObjects::Touches(contacts, gPlayerEntity))
        return;
    // Only a drone just past the waymark in the line's direction counts, not one touching it from behind.
    const Vector2 drone = gPlayerEntity->GetPos();
    // along is how far the drone is past the waymark in its direction: with direction (1, 0), a
    // drone 15 units ahead counts, while one 25 ahead or 5 behind does not.
    const float along = mDirection.x * (drone.x - mPos.x) + mDirection.y * (drone.y - mPos.y);
    if (along >= 0.0f && along <= kPassDepth)
        line.OnWaymarkPassed(mWeight);
}

void CHintPiece::AddStateHash(SStateHash& hash) const
{
    hash.Add(mIndex);
    hash.Add(mFullLook);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
    // Only piece 0 adds the line's state, so each line is hashed once.
    if (mIndex == 0)
        mLine->AddStateHash(hash);
}

// ---- building -------------------------------------------------------------------------------------------------

namespace Hints {

std::vector<SWaymark> PlaceWaymarks(const std::vector<Vector2>& input)
{
    // A repeated point would make a segment of length 0 and a direction of 0 / 0.
    std::vector<Vector2> points;
    for (const Vector2& p : input)
        if (points.empty() || (p - points.back()).LengthSq() > 0.0f)
            points.push_back(p);
    std::vector<SWaymark> out;
    // Fewer than two distinct points leave no segment and so no waymark.
    if (points.size() < 2)
        return out;
    std::vector<float> lengths;
    for (size_t j = 0; j + 1 < points.size(); ++j)
        lengths.push_back((points[j + 1] - points[j]).Length());
    // d is how far into segment j the next waymark lies, and each waymark takes the unit direction
    // of its segment.
    float d = 0.0f;
    size_t j = 0;
    while (j < lengths.size()) {
        const Vector2 segment = points[j + 1] - points[j];
        out.push_back({points[j] + segment * (d / lengths[j]), segment / lengths[j]});
        d += CHintLine::kSpacing;
        // Segments are used up while d reaches their length, so a waymark falling exactly on a
        // joint goes to the next segment and none falls on the final point. With segments of 10
        // and 10 and a spacing of 8, waymarks fall at 0, 8 and 16.
        while (j < lengths.size() && lengths[j] <= d) {
            d -= lengths[j];
            ++j;
        }
    }
    return out;
}

std::vector<float> CurvatureWeights(const std::vector<Vector2>& t)
{
    const size_t n = t.size();
    std::vector<float> w(n, 0.0f);
    // Each waymark first takes the larger of its turns to the waymark before and the one after.
    for (size_t i = 0; i < n; ++i) {
        if (i > 0)
            w[i] = std::max(w[i], TurnWeight(t[i - 1], t[i]));
        if (i + 1 < n)
            w[i] = std::max(w[i], TurnWeight(t[i], t[i + 1]));
    }
    // The smoothing runs in place, so each average uses the already smoothed value before it; the
    // first and last weights are not averaged.
    for (size_t i = 1; i + 1 < n; ++i)
        w[i] = (w[i - 1] + w[i] + w[i + 1]) / 3.0f;
    // A weight of 1/16 or more becomes 1: a right angle's 0.5 gives 1, while 0.03 gives 0.48.
    for (float& weight : w)
        weight = std::min(16.0f * weight, 1.0f);
    return w;
}

bool BuildHintLine(const std::vector<Vector2>& points)
{
    const std::vector<SWaymark> waymarks = PlaceWaymarks(points);
    if (waymarks.empty())
        return false;
    std::vector<Vector2> directions;
    for (const SWaymark& waymark : waymarks)
        directions.push_back(waymark.Direction);
    const std::vector<float> weights = CurvatureWeights(directions);

    const Animation::SSize size = Animation::GetAniDef("waymark")->GetSize();
    const float hw = static_cast<float>(size.Width) * 0.5f;
    const float hh = static_cast<float>(size.Height) * 0.5f;
    // The box grows to take in every waymark's picture frame.
    BBox all(waymarks[0].Pos.x - hw, waymarks[0].Pos.y - hh, waymarks[0].Pos.x + hw, waymarks[0].Pos.y + hh);
    for (const SWaymark& waymark : waymarks) {
        all.minX = std::min(all.minX, waymark.Pos.x - hw);
        all.minY = std::min(all.minY, waymark.Pos.y - hh);
        all.maxX = std::max(all.maxX, waymark.Pos.x + hw);
        all.maxY = std::max(all.maxY, waymark.Pos.y + hh);
    }
    // The builder's own handle keeps the line alive until its pieces hold it.
    SmartPtr<CHintLine> line(new CHintLine());
    for (size_t i = 0; i < waymarks.size(); ++i) {
        auto* piece = new CHintPiece(static_cast<int>(i), line.Get(), weights[i], waymarks[i]);
        const Vector2& p = waymarks[i].Pos;
        // Piece 0's box spans every waymark of the line, relative to its own position, since its
        // draw wakes the whole line; every other piece gets its picture's box.
        const BBox box = i == 0 ? BBox(all.minX - p.x, all.minY - p.y, all.maxX - p.x, all.maxY - p.y)
                                : BBox(-hw, -hh, hw, hh);
        Scene::AddEntity(box, p, piece);
        line->Pieces.push_back(piece);
    }
    return true;
}

void LoadHintLines(LuaConfig& levelData)
{
    std::vector<Physics::SLineSource> lines;
    if (levelData.Open("Splines")) {
        const int count = levelData.GetLength();
        for (int i = 1; i <= count; ++i) {
            if (levelData.OpenIndex(i)) {
                const std::string name = levelData.GetString("Name", "");
                const size_t before = lines.size();
                // Only splines whose name begins with "hint_" become hint lines; other splines are
                // left alone here.
                if (name.rfind("hint_", 0) == 0) {
                    Physics::LoadSplineLines(Vector2(0, 0), levelData, lines);
                    if (lines.size() == before)
                        LogWarn("Hint line '%s' needs two points or more; skipped\n", name.c_str());
                }
            }
            levelData.Close();
        }
    }
    levelData.Close();
    // A line can still be skipped here when its points, with repeats dropped, leave fewer than
    // two.
    for (const Physics::SLineSource& line : lines)
        if (!BuildHintLine(line.Points))
            LogWarn("Hint line '%s' needs two points or more; skipped\n", line.Name.c_str());
}

} // namespace Hints
