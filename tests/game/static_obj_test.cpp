// Static decor and the mirrored flash, drawn through the scene's draw calls into an 800x600 memory image.
#include <cmath>
#include <algorithm>
#include <map>

#include "framework/graphics/graphics.h"
#include "framework/graphics/memory_image.h"
#include "level_object_fixture.h"
#include "space/objects/static_obj.h"
#include "space/world/image_lookup.h"

namespace {

using namespace LevelObjectTest;

// The colours are ARGB with full alpha, matching what Pixel returns.
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;

// Images for the lookup, by name.
std::map<std::string, std::unique_ptr<Kit::MemoryImage>>& Images()
{
    // The static map outlives single tests, so TearDown clears it. LookUp returns null for names
    // that are not in it.
    static std::map<std::string, std::unique_ptr<Kit::MemoryImage>> images;
    return images;
}
Kit::Image* LookUp(const std::string& name)
{
    auto it = Images().find(name);
    return it == Images().end() ? nullptr : it->second.get();
}

// A w x h picture of one colour, with its top-left quarter in another.
std::unique_ptr<Kit::MemoryImage> Picture(int w, int h, uint32_t color, uint32_t corner)
{
    auto image = std::make_unique<Kit::MemoryImage>();
    image->Create(w, h);
    uint32_t* bits = image->GetBits();
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            bits[y * w + x] = x < w / 2 && y < h / 2 ? corner : color;
    image->BitsChanged();
    return image;
}

class DecorTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        // The old lookup is kept so that TearDown can put it back. The lookup is restored before
        // the images are cleared, so it never points at freed images.
        mPreviousLookup = SetImageLookup(LookUp);
        mScreen.Create(800, 600);
        // A solid 20 x 20 decoration whose origin is its centre.
        Animation::SAniDef& def = AnimationTest::AddDef("decor_solid", 1, 10, Animation::Loop, 20, 20);
        // Both colours are white, so every drawn pixel of the decoration is white and easy to find
        // against the black screen.
        def.Image = Picture(20, 20, kWhite, kWhite);
        def.Generation = 1;
    }
    void TearDown() override
    {
        SetImageLookup(mPreviousLookup);
        Images().clear();
        LevelObjectFixture::TearDown();
    }

    // One frame drawn as the board does, with the camera at its view position.
    void Draw()
    {
        Kit::Graphics g(&mScreen);
        g.mColor = Kit::Color(0, 0, 0);
        // Clearing to black first lets LitCentre treat every non-black pixel as drawn.
        g.FillRect(0, 0, 800, 600);
        Animation::BuildVisibleLists(gCamera.ViewPos, 800, 600);
        Animation::DrawVisibleList(gCamera.ViewPos, g, 800, 600);
    }
    // The alpha bits are forced on so that stored pixels compare equal to the opaque constants
    // whatever their alpha.
    uint32_t Pixel(int x, int y) { return mScreen.GetBits()[y * 800 + x] | 0xFF000000u; }
    // Centre of the pixels that are not black.
    Vector2 LitCentre()
    {
        int minX = 800, minY = 600, maxX = -1, maxY = -1;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (Pixel(x, y) != kBlack) {
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
        EXPECT_GE(maxX, 0) << "nothing drawn";
        // The +1 turns the inclusive pixel bounds into the midpoint of the covered span: pixels
        // 590 to 609 give (590 + 609 + 1) / 2 = 600.
        return {(minX + maxX + 1) * 0.5f, (minY + maxY + 1) * 0.5f};
    }
    CStaticObj* AddDecor(float depth, Vector2 pos = {200, 100}, const char* animation = "decor_solid")
    {
        char element[256];
        // BaseDepth 300 plus Offset -2 gives layer 298, which the depth test checks.
        std::snprintf(element, sizeof element,
                      "{ Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, %g, %g, 0 }, Animation = '%s', BaseDepth = 300,"
                      " Offset = -2, Depth3D = %g }",
                      pos.x, pos.y, animation, depth);
        return LoadObject<CStaticObj>(element);
    }

    Kit::MemoryImage mScreen;
    ImageLookup mPreviousLookup = nullptr;
};

TEST_F(DecorTest, ADecorationWithoutAnAnimationShowsTheFallback)
{
    CStaticObj* decor = LoadObject<CStaticObj>("{ Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 20, 0 } }");
    EXPECT_TRUE(decor->GetAnimation(0)->IsNoData());
    EXPECT_EQ(decor->GetAnimation(0)->Layer, 0);
    EXPECT_EQ(decor->GetPos(), Vector2(10, 20));
    EXPECT_FALSE(decor->Update());
}

TEST_F(DecorTest, DepthMovesTheDecorationTowardsTheViewCentreOrAwayFromIt)
{
    // Screen centre (400, 300) is the camera; the decoration stands 200 right and 100 up of it.
    struct SCase {
        float Depth;
        Vector2 Screen; // where its centre is drawn
    };
    // The offset from the screen centre (200, -100) is scaled by 1, 1/2 and 2 for depths 0, 400
    // and -200, as 400 / (400 + depth) gives. So the centres land at (600, 200), (500, 250) and
    // (800, 100).
    for (const SCase& c : {SCase{0, {600, 200}}, SCase{400, {500, 250}}, SCase{-200, {800, 100}}}) {
        SCOPED_TRACE(c.Depth);
        CStaticObj* decor = AddDecor(c.Depth);
        EXPECT_EQ(decor->GetAnimation(0)->Layer, 298);
        Draw();
        // At depth -200 the 20-pixel picture keeps its size, so centred at x 800 it covers 790 to
        // 809. Only 790 to 799 are on screen, and 789 stays black.
        if (c.Screen.x < 800) {
            const Vector2 centre = LitCentre();
            EXPECT_NEAR(centre.x, c.Screen.x, 1.0f);
            EXPECT_NEAR(centre.y, c.Screen.y, 1.0f);
        } else {
            // Twice as far out: its left half shows at the right edge.
            EXPECT_NE(Pixel(790, 100), kBlack);
            EXPECT_NE(Pixel(799, 100), kBlack);
            EXPECT_EQ(Pixel(789, 100), kBlack);
        }
        // Clearing between cases keeps each draw down to the one decoration just added.
        Scene::Clear();
    }
}

TEST_F(DecorTest, ADepthAtMinusHalfTheScreenWidthKeepsAFiniteBoxAndParallax)
{
    // Depths at or below -400 are raised above -400, and the box shrinks to 2 x 2, so the depth
    // never reaches the point where the scale factor divides by zero.
    for (float depth : {-400.0f, -1000.0f, -399.5f}) {
        SCOPED_TRACE(depth);
        CStaticObj* decor = AddDecor(depth);
        EXPECT_GT(decor->GetDepth3D(), -400.0f);
        const BBox box = decor->GetBox();
        EXPECT_EQ(box, BBox(-1, -1, 1, 1));
        // Moving the camera off the origin makes the parallax offset depend on the depth, so a
        // blown-up factor would show as a non-finite position.
        gCamera.ViewPos = gCamera.PrevViewPos = Vector2(150, 80);
        Draw();
        EXPECT_TRUE(std::isfinite(decor->GetAnimation(0)->Position.x));
        EXPECT_TRUE(std::isfinite(decor->GetAnimation(0)->Position.y));
        Scene::Clear();
    }
    EXPECT_TRUE(TakeReports().empty());
}

// The 8 x 8 image is mirrored into four quadrants around the flash point at the screen centre
// (400, 300), with a 16 x 16 box. The red corners land outside and the green pixels meet at the
// centre.
TEST_F(DecorTest, AFlashDrawsFourMirroredQuadrantsFadesAndIsDeletedAtItsHundredAndFirstUpdate)
{
    Images()["bigboom4"] = Picture(8, 8, kGreen, kRed);
    CSymmetryAni* flash = CSymmetryAni::Create("bigboom4", {0, 0}, 1.0f);
    EXPECT_EQ(flash->GetBox(), BBox(-8, -8, 8, 8));
    Draw();
    // Red corners outside, green towards the point.
    for (const auto& [x, y] : {std::pair{393, 293}, std::pair{406, 293}, std::pair{393, 306}, std::pair{406, 306}})
        EXPECT_EQ(Pixel(x, y), kRed) << x << ", " << y;
    for (const auto& [x, y] : {std::pair{398, 298}, std::pair{401, 298}, std::pair{398, 301}, std::pair{401, 301}})
        EXPECT_EQ(Pixel(x, y), kGreen) << x << ", " << y;

    // Starting at 256 lets the first alpha, at most 255, pass the strictly-decreasing check.
    int lastAlpha = 256;
    for (int update = 1; update <= 100; ++update) {
        Tick(1);
        ASSERT_TRUE(Ticking(flash)) << update;
        EXPECT_LT(flash->GetAlpha(), lastAlpha);
        lastAlpha = flash->GetAlpha();
    }
    EXPECT_EQ(flash->GetAlpha(), 1);
    // Faded, it leaves only a trace of green.
    Draw();
    // At alpha 1 the green channel of a centre pixel stays below 8.
    EXPECT_LT(Pixel(398, 298) & 0xFF00u, 0x0800u);
    Tick(1);
    EXPECT_FALSE(Ticking(flash));
    // The 101st update stops the ticking, and only the flush removes the flash from the entity
    // list.
    Scene::FlushDeletes();
    EXPECT_EQ(std::count(Scene::Ents.begin(), Scene::Ents.end(), flash), 0);
}

// The flash stays where it is while it fades: only its own fields tell two updates apart in the hash.
TEST_F(DecorTest, AFlashPutsItsFadeInTheWorldStateHash)
{
    Images()["bigboom4"] = Picture(8, 8, kGreen, kRed);
    CSymmetryAni* flash = CSymmetryAni::Create("bigboom4", {30, 40}, 1.0f);
    // Only the flash's own contribution is hashed, so the change comes from its fade and not from
    // other entities.
    auto own = [flash] {
        SStateHash hash;
        flash->AddStateHash(hash);
        return hash.mValue;
    };
    const uint64_t fresh = own();
    Tick(1);
    EXPECT_EQ(flash->GetPos(), Vector2(30, 40));
    EXPECT_NE(own(), fresh);
}

TEST_F(DecorTest, AFlashOfAMissingImageIsDeletedWithoutBeingDrawn)
{
    CSymmetryAni* flash = CSymmetryAni::Create("nothing", {0, 0}, 1.0f);
    // A missing image gives a 2 x 2 box and immediate deletion, so the screen centre stays black.
    EXPECT_EQ(flash->GetBox(), BBox(-1, -1, 1, 1));
    EXPECT_FALSE(Ticking(flash));
    Scene::FlushDeletes();
    EXPECT_EQ(std::count(Scene::Ents.begin(), Scene::Ents.end(), flash), 0);
    Draw();
    EXPECT_EQ(Pixel(400, 300), kBlack);
}

TEST_F(DecorTest, ALevelResetClearsEveryFlash)
{
    Images()["bigboom4"] = Picture(8, 8, kGreen, kRed);
    CSymmetryAni* flash = CSymmetryAni::Create("bigboom4", {0, 0}, 1.0f);
    // The level reset marks the flash for deletion, and the flush then removes it.
    Scene::ResetAll();
    Scene::FlushDeletes();
    EXPECT_EQ(std::count(Scene::Ents.begin(), Scene::Ents.end(), flash), 0);
}

} // namespace
