// Hint lines: trails of waymarks laid along the level's "hint_" splines. Flying through them in order lights
// them up and builds a line combo that the last waymark pays out; a line disappears after three completions.
//
// The level loader builds the lines through gLevelHooks.LoadHintLines from the "hint_" splines. Only a line's first
// waymark ticks, and an idle line away from the camera sleeps until that waymark is drawn again (its animation's
// draw callback wakes it), so whole-game tests see them through the harness, which draws every update.
// Hints::PlaceWaymarks and Hints::CurvatureWeights are the pure parts; the waymarks share their line through
// SmartPtr (smart_ptr.h).
#pragma once

#include <memory>
#include <vector>

#include "space/objects/level_interfaces.h"
#include "space/objects/smart_ptr.h"
#include "space/world/animation.h"
#include "space/world/body_anim_entity.h"
#include "space/world/physics.h"
#include "space/world/scene.h"
#include "space/world/type_flags.h"

class LuaConfig;
class CHintPiece;

// Tweaks: waymark colours by curvature (group "Hints"), the combo text's colours (no group), and
// "HintAniSpeed" (group "General"), which is registered for the tweak files but read by nothing.
struct SHintTweaks {
    unsigned StraightColor = 0x00FFFFFFu;
    unsigned CurvedColor = 0x00FF0000u;
    unsigned PositiveColor = 0x0085B6FFu;
    unsigned NegativeColor = 0x00FF0000u;
    int AniSpeed = 25;
};
extern SHintTweaks gHintTweaks;
// Binds gHintTweaks to its keys.
void RegisterHintTweaks();

enum EHintLineState { EHLS_Idle = 0, EHLS_CompleteFlash = 1, EHLS_ResetFlash = 2, EHLS_Done = 3 };

// One waymark's place on a line.
struct SWaymark {
    Vector2 Pos;
    Vector2 Direction; // unit
};

class CHintLine : public RefCounted {
public:
    // World units of path between two waymarks.
    static constexpr float kSpacing = 35.0f;
    // Ticks without the next waymark before the combo resets; ticks of either flash.
    static constexpr int kResetTicks = 15;
    static constexpr int kFlashTicks = 30;
    static constexpr int kMaxCompletions = 3;

    // Piece 0's tick: the wave, the looks and the states.
    bool Update();
    // The drone passed the next waymark.
    void OnWaymarkPassed(float weight);
    // The level (re)starts.
    void Clear();
    void AddStateHash(SStateHash& hash) const;

    EHintLineState State = EHLS_Idle;
    unsigned NextIndex = 0;
    std::vector<CHintPiece*> Pieces; // not owned: the scene owns the pieces
    int Timer = 0;
    int Score = 0;
    int ShownScore = 0;
    unsigned Wave = 0;
    int SubTick = 0;
    int Completions = 0;

private:
    void UpdateIdle();
    void UpdateResetFlash();
    void UpdateCompleteFlash();
    // Alpha scaled down for each completion so far.
    int Fade(int alpha) const { return (kMaxCompletions - Completions) * alpha / kMaxCompletions; }
    unsigned Phase(unsigned index) const { return (index - Wave) % 20u; }
};

class CHintPiece : public Scene::CBodyAnimEntity, public Physics::IBodyListener {
public:
    // The looks SetLook takes.
    enum ELook { eContour = 0, eFull = 1, eReset = 4 };

    CHintPiece(int index, CHintLine* line, float weight, const SWaymark& waymark);
    ~CHintPiece() override;

    // Piece 0 runs the line; the others never tick.
    bool Update() override;
    unsigned GetTypeFlags() const override { return ETF_Entity; }
    void Reset() override;
    void AddStateHash(SStateHash& hash) const override;

    void OnContact(const Physics::SContacts& contacts) override;

    // Kind 1 the full waymark, 0 and 4 the contour; 4 is red, the others take the curvature colour. The alpha
    // byte of the colour becomes alpha.
    void SetLook(int kind, int alpha);
    // The full waymark in a colour of the caller's (whose alpha byte is kept).
    void SetFullColor(uint32_t argb);

    int GetIndex() const { return mIndex; }
    float GetWeight() const { return mWeight; }
    const Vector2& GetDirection() const { return mDirection; }
    CHintLine* GetLine() const { return mLine.Get(); }

private:
    // Replaces the animation for the look, keeping its clock so the pulse runs on.
    void SwitchLook(bool full);
    static void OnDrawn(void* self, const Animation::SDrawContext& context);

    int mIndex;
    SmartPtr<CHintLine> mLine;
    float mWeight;
    Vector2 mDirection;
    bool mFullLook = true;
};

namespace Hints {

// Waymarks along an open polyline: one on the first point, then one every kSpacing units of path; none on
// the last point. Zero-length segments are left out.
std::vector<SWaymark> PlaceWaymarks(const std::vector<Vector2>& points);
// Curvature weights 0..1 of waymarks with these unit directions: the sharper the turn at a waymark and its
// neighbours, the heavier.
std::vector<float> CurvatureWeights(const std::vector<Vector2>& directions);
// Makes the line and its pieces for a polyline; false (and nothing made) for fewer than two distinct points.
bool BuildHintLine(const std::vector<Vector2>& points);
// Reads every "hint_" spline of the level data (the cursor on LevelData) and builds its lines.
void LoadHintLines(LuaConfig& levelData);

} // namespace Hints
