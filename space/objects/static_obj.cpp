// Static decor with fake-3D parallax, and the mirrored flash.
#include "space/objects/static_obj.h"

#include <algorithm>
#include <cmath>

#include "framework/graphics/graphics.h"
#include "framework/graphics/image.h"
#include "framework/graphics/matrix3.h"
#include "space/foundation/game_random.h"
#include "space/foundation/lua_config.h"
#include "space/objects/entity_factory.h"
#include "space/objects/level_object_util.h"
#include "space/world/camera.h"
#include "space/world/image_lookup.h"
#include "space/world/physics.h"
#include "space/world/world_clock.h"

CStaticObj* CStaticObj::Create()
{
    return new CStaticObj();
}

CStaticObj::CStaticObj() : Scene::CBodyAnimEntity(false) {}

CStaticObj::~CStaticObj() = default;

void CStaticObj::Load(LevelLoader::SLoadContext& context)
{
    LuaConfig& config = context.Config;
    const Vector2 pos = LevelObjects::ReadPlacement(config);
    const std::string animation = config.GetString("Animation", "");
    // The layer is the sum of two level values, clamped into the 16-bit range SetLayer takes.
    const int layer = config.GetInt("BaseDepth", 0) + config.GetInt("Offset", 0);
    float depth = config.GetFloat("Depth3D", 0.0f);
    // A NaN depth is treated as 0; depths below kMinDepth3D are then raised to it, so the parallax
    // never divides by zero.
    if (std::isnan(depth))
        depth = 0.0f;
    mDepth3D = std::max(depth, kMinDepth3D);

    mAnim->SetLayer(static_cast<int16_t>(std::clamp(layer, -32768, 32767)));
    mAnim->SetAnimation(animation);
    // Decorations of one kind do not play in step.
    mStartTime = GameRandom::Next();
    mAnim->SetTime(mStartTime);
    mAnim->SetUpdateCallback(this, Parallax);

    // The box covers where the parallax can draw the decoration while it is on screen.
    const SCamera& camera = gCamera;
    // Same factor k as Parallax uses; e.g. with an 800-wide screen and depth 200, k = 1.5, and a
    // 100-wide animation gets hx = 50 × 1.5 + 200 = 275.
    const float k = 1.0f + mDepth3D / (camera.ScreenWidth * 0.5f);
    const Animation::SSize size = mAnim->GetSize();
    const float hx = std::max(1.0f, static_cast<float>(size.Width) * 0.5f * k + mDepth3D);
    const float hy =
        std::max(1.0f, static_cast<float>(size.Height) * 0.5f * k + mDepth3D * camera.ScreenHeight / camera.ScreenWidth);
    const BBox& bounds = Physics::gCollisionBounds;
    // Clipped to the collision bounds, then turned into offsets from pos for AddEntity.
    BBox box(std::max(pos.x - hx, bounds.minX), std::max(pos.y - hy, bounds.minY), std::min(pos.x + hx, bounds.maxX),
             std::min(pos.y + hy, bounds.maxY));
    // A decoration outside the level keeps an empty box at the nearest edge rather than an inverted one.
    box.maxX = std::max(box.maxX, box.minX);
    box.maxY = std::max(box.maxY, box.minY);
    Scene::AddEntity(BBox(box.minX - pos.x, box.minY - pos.y, box.maxX - pos.x, box.maxY - pos.y), pos, this);
}

void CStaticObj::Reset()
{
    // Each reset draws a new start time, so the decoration does not resume where it was.
    mStartTime = GameRandom::Next();
    mAnim->SetTime(mStartTime);
}

void CStaticObj::Parallax(void* self, const Animation::SDrawContext& context)
{
    auto* obj = static_cast<CStaticObj*>(self);
    const SCamera& camera = gCamera;
    // The camera position is interpolated between the last two ticks by gInterpolation and floored
    // to whole units.
    Vector2 c = camera.PrevViewPos + (camera.ViewPos - camera.PrevViewPos) * gInterpolation;
    c = Vector2(std::floor(c.x), std::floor(c.y));
    const Vector2 d = c - obj->GetPos();
    const float k = obj->mDepth3D / (camera.ScreenWidth * 0.5f) + 1.0f;
    // rel = d × (1 − 1/k): depth 0 gives k = 1 and no offset; depth 400 on an 800-wide screen
    // gives k = 2, so the image moves halfway with the camera; depth −200 gives k = 0.5 and rel =
    // −d, so it moves against the camera.
    const Vector2 rel = d - d / k;
    obj->mAnim->ResetPosition(rel.x, rel.y);
}

CSymmetryAni::CSymmetryAni() : Scene::CBodyAnimEntity(false)
{
    mAnim->SetLayer(-1000);
}

CSymmetryAni::~CSymmetryAni() = default;

CSymmetryAni* CSymmetryAni::Create(const std::string& imageName, const Vector2& pos, float duration)
{
    auto* flash = new CSymmetryAni();
    flash->mImage = GetCachedImage(imageName);
    // With no image there is nothing to draw, so the flash gets a token box and is queued for
    // deletion at once; callers still receive it.
    if (!flash->mImage) {
        Scene::AddEntity(BBox(-1, -1, 1, 1), pos, flash);
        Scene::DeleteLater(flash);
        return flash;
    }
    flash->mAnim->SetUpdateCallback(flash, Draw);
    flash->mAlpha = 255;
    flash->mDuration = duration;
    flash->mTime = 0.0f;
    const auto w = static_cast<float>(flash->mImage->GetWidth());
    const auto h = static_cast<float>(flash->mImage->GetHeight());
    // Half-extents of one full image each way, since the four quadrants together are twice the
    // image in each direction.
    Scene::AddEntity(BBox(-w, -h, w, h), pos, flash);
    Scene::AddDynamic(flash);
    return flash;
}

void CSymmetryAni::Reset()
{
    // A reset removes the flash rather than restarting it.
    Scene::DeleteLater(this);
}

bool CSymmetryAni::Update()
{
    mTime += 0.01f;
    if (mTime >= mDuration) {
        Scene::DeleteLater(this);
        return false;
    }
    // Fades linearly from 255 toward 1; e.g. with a duration of 1 s, time 0.01 gives 1 + 251 =
    // 252.
    mAlpha = 1 + static_cast<int>(254.0f * (1.0f - mTime / mDuration));
    // The alpha goes in the top byte, over white.
    mAnim->SetColor(static_cast<int>((static_cast<uint32_t>(mAlpha) << 24) | 0xFFFFFFu));
    return true;
}

void CSymmetryAni::Draw(void* self, const Animation::SDrawContext& context)
{
    auto* flash = static_cast<CSymmetryAni*>(self);
    if (!flash->mImage || !context.Graphics)
        return;
    Kit::Graphics& g = *context.Graphics;
    const Vector2 p = flash->GetPos();
    const float sx = p.x - context.Camera.x + context.HalfWidth;
    // The world y runs opposite to the screen y, hence the subtraction from the half-height.
    const float sy = context.HalfHeight - (p.y - context.Camera.y);
    const float hw = static_cast<float>(flash->mImage->GetWidth()) * 0.5f;
    const float hh = static_cast<float>(flash->mImage->GetHeight()) * 0.5f;

    g.mColorizeImages = true;
    g.mColor = Kit::Color(255, 255, 255, flash->mAlpha);
    // The image is the top-left quarter of a picture symmetric about the point.
    struct SQuadrant {
        float ScaleX, ScaleY, X, Y;
    };
    // Each copy is mirrored on the axes whose scale is −1 and placed half an image from the point
    // on that side, so the four meet at the point.
    const SQuadrant quadrants[4] = {
        {-1, 1, sx + hw, sy - hh}, {1, 1, sx - hw, sy - hh}, {1, -1, sx - hw, sy + hh}, {-1, -1, sx + hw, sy + hh}};
    for (const SQuadrant& q : quadrants) {
        Kit::Matrix3 m;
        m.Scale(q.ScaleX, q.ScaleY);
        g.DrawImageMatrix(flash->mImage, m, q.X, q.Y);
    }
    // Turned back off so that later draws on the shared graphics object are not tinted.
    g.mColorizeImages = false;
}

void CStaticObj::AddStateHash(SStateHash& hash) const
{
    hash.Add(mDepth3D);
    hash.Add(mStartTime);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}

void CSymmetryAni::AddStateHash(SStateHash& hash) const
{
    hash.Add(mTime);
    hash.Add(mDuration);
    hash.Add(mAlpha);
    // Only whether an image was found enters the hash, not its address.
    hash.Add(mImage != nullptr);
    LevelObjects::AddAnimationHash(hash, mAnim.get());
}
