// The level entity factory: classes by name prefix in both tables, its warnings, the name table and the
// named references, and the type flags and interfaces of the classes it makes.
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "level_object_fixture.h"
#include "space/objects/bonus.h"
#include "space/objects/bonus_line.h"
#include "space/objects/breakable.h"
#include "space/objects/bumper.h"
#include "space/objects/creeper.h"
#include "space/objects/cube.h"
#include "space/objects/door.h"
#include "space/objects/goal.h"
#include "space/objects/health_pack.h"
#include "space/objects/mine.h"
#include "support/game/plain_entity.h"
#include "space/objects/player_start.h"
#include "space/objects/push_field.h"
#include "space/objects/sentient_creeper.h"
#include "space/objects/space_button.h"
#include "space/objects/puzzle.h"
#include "space/objects/question_mark.h"
#include "space/objects/speed_strip.h"
#include "space/objects/static_obj.h"
#include "space/objects/stick_point.h"
#include "space/objects/stoonger_station.h"
#include "space/objects/vibe_master.h"
#include "space/world/fake_3d_item.h"
#include "support/data_folder.h"
#include "world/world_test_util.h"

namespace {

using namespace LevelObjectTest;

// What the factory made, by the name of its class (stand-ins by the class they stand for).
std::string ClassOf(Scene::CEntity* entity)
{
    // The first matching cast wins, so a class deriving from one tested earlier would get that
    // earlier name.
    if (dynamic_cast<CStar*>(entity))
        return "CStar";
    if (dynamic_cast<CStickPoint*>(entity))
        return "CStickPoint";
    if (dynamic_cast<CStaticObj*>(entity))
        return "CStaticObj";
    if (dynamic_cast<CPlayerStart*>(entity))
        return "CPlayerStart";
    if (dynamic_cast<CFake3DItem*>(entity))
        return "CFake3DItem";
    if (dynamic_cast<CBreakable*>(entity))
        return "CBreakable";
    if (dynamic_cast<CCreeper*>(entity))
        return "CCreeper";
    if (dynamic_cast<CSentientCreeper*>(entity))
        return "CSentientCreeper";
    if (dynamic_cast<CMine*>(entity))
        return "CMine";
    if (dynamic_cast<CCube*>(entity))
        return "CCube";
    if (dynamic_cast<CCubeBreakable*>(entity))
        return "CCubeBreakable";
    if (dynamic_cast<CGoal*>(entity))
        return "CGoal";
    if (auto* bumper = dynamic_cast<CBumper*>(entity))
        return bumper->GetSoundName() == "bumper" ? "CBumper large" : "CBumper small";
    if (dynamic_cast<CPushField*>(entity))
        return "CPushField";
    if (dynamic_cast<CSpeedup*>(entity))
        return "CSpeedup";
    if (dynamic_cast<CStoongerStation*>(entity))
        return "CStoongerStation";
    if (auto* bonus = dynamic_cast<CBonus*>(entity))
        return "CBonus kind " + std::to_string(bonus->GetKind());
    if (auto* health = dynamic_cast<CHealth*>(entity))
        return health->GetName() == "helthpack_big" ? "CHealth large" : "CHealth small";
    if (dynamic_cast<CDoor*>(entity))
        return "CDoor";
    if (dynamic_cast<CDoorKey*>(entity))
        return "CDoorKey";
    if (dynamic_cast<CSpaceButton*>(entity))
        return "CSpaceButton";
    if (dynamic_cast<VibeMaster::CVibeMaster*>(entity))
        return "VibeMaster::CVibeMaster";
    if (dynamic_cast<CPuzzleHost*>(entity))
        return "CPuzzleHost";
    if (dynamic_cast<CQBonus*>(entity))
        return "CQBonus";
    if (dynamic_cast<CQuestionMark*>(entity))
        return "CQuestionMark";
    return "?";
}

// An object that waits for the entity named by its "Target" and keeps what it was given.
class CWaiter : public Scene::CEntity {
public:
    CWaiter() : Scene::CEntity(false) {}
    bool Update() override { return false; }
    // Places itself from the config and registers for the entity named by "Target", with extra
    // value 7; a missing Target asks for the empty name.
    void Load(LevelLoader::SLoadContext& context) override
    {
        Scene::AddEntity(BBox(-1, -1, 1, 1), LevelObjects::ReadPlacement(context.Config), this);
        Scene::WaitForNamed(context.Waiters, context.Config.GetString("Target", ""), this, Found, 7);
    }
    // Called as each named reference resolves; self is the waiter that registered, and the extra 7
    // is checked to come back unchanged.
    static void Found(void* self, Scene::CEntity* entity, int extra)
    {
        auto* waiter = static_cast<CWaiter*>(self);
        // Every call is kept, so tests can see how many times a name resolved and to which entity.
        waiter->mFound.push_back(entity);
        EXPECT_EQ(extra, 7);
    }
    std::vector<Scene::CEntity*> mFound;
};

Scene::CEntity* CreateWaiter(LevelLoader::SLoadContext&)
{
    return new CWaiter();
}

// The real tables with a "wait_" row in front.
void CreateWithWaiters(LuaConfig& config)
{
    // The "wait_" row goes first so names starting with it are caught before any real row is
    // tried.
    std::vector<LevelLoader::SFactoryRow> spheres{{"wait_", CreateWaiter}};
    const auto real = LevelLoader::GetSphereRows();
    spheres.insert(spheres.end(), real.begin(), real.end());
    LevelLoader::CreateEntitiesFrom(config, spheres, LevelLoader::GetLineRows());
}

std::string ReadFixture(const char* name)
{
    // A missing file reads as empty, which fails the expectation and yields an empty level.
    std::ifstream file(std::string(KIT_TEST_DATA_DIR) + "/levels/" + name);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_FALSE(text.str().empty()) << name;
    return text.str();
}

std::vector<std::string> Lines(const std::string& log)
{
    std::vector<std::string> out;
    std::stringstream in(log);
    // getline drops the newlines and adds no empty last line after the final newline.
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

class EntityFactoryTest : public LevelObjectFixture {
protected:
    void SetUp() override
    {
        LevelObjectFixture::SetUp();
        // What the kinds ask for by name, from their rows, and the puzzle the fixture level names.
        for (const auto rows : {LevelLoader::GetSphereRows(), LevelLoader::GetLineRows()})
            for (const LevelLoader::SFactoryRow& row : rows)
                if (row.Names) {
                    for (const char* name : row.Names->Pictures)
                        mImages.Add(name, 64, 64);
                    for (const char* name : row.Names->Animations)
                        if (!Animation::AniDefs.count(name))
                            AnimationTest::AddLoadedDef(name);
                }
        for (const char* name : {"sc01/parts", "sc01/bg"})
            AnimationTest::AddLoadedDef(name);
    }

    WorldTest::ScopedImages mImages;
    // The entities the factory added, by where they stand.
    static std::map<std::pair<int, int>, Scene::CEntity*> ByPlace()
    {
        std::map<std::pair<int, int>, Scene::CEntity*> out;
        for (Scene::CEntity* entity : Scene::Ents)
            out[{static_cast<int>(entity->GetPos().x), static_cast<int>(entity->GetPos().y)}] = entity;
        return out;
    }
};

TEST_F(EntityFactoryTest, EachPrefixMakesItsRowsClassInTheTableItIsListedIn)
{
    // The goal places the shared goal model.
    KitTest::ScopedDataFolder data;
    data.Write("levels/goal.ld", "Splines = {}");
    const std::string log = CreateFrom(ReadFixture("factory_fixture.ld"), CreateWithWaiters);
    const auto placed = ByPlace();
    struct SCase {
        int X;
        int Y;
        const char* Class;
    };
    // Sphere objects stand along y = 0 and line objects, such as the speed strip and station,
    // along y = 500. The two door keys are the duplicated name.
    const SCase cases[] = {
        {500, 0, "CStickPoint"},     {600, 0, "CBonus kind 1"},     {700, 0, "CStar"},
        {800, 0, "CCreeper"},        {900, 0, "CBreakable"},        {1000, 0, "CPuzzleHost"},
        {1100, 0, "CPushField"},     {1200, 0, "CSpaceButton"},     {1300, 0, "CDoorKey"},
        {1400, 0, "CStaticObj"},     {1500, 0, "CPlayerStart"},     {1600, 0, "CMine"},
        {1700, 0, "CHealth large"},  {1800, 0, "CHealth small"},    {1900, 0, "CSentientCreeper"},
        {2000, 0, "CBonus kind 4"},  {2100, 0, "CBonus kind 3"},    {2200, 0, "CCube"},
        {2300, 0, "CBonus kind 2"},  {2400, 0, "VibeMaster::CVibeMaster"}, {2500, 0, "CCubeBreakable"},
        {2700, 0, "CBumper small"},  {2800, 0, "CBumper large"},    {2900, 0, "CQBonus"},
        {3000, 0, "CQuestionMark"},  {3100, 0, "CGoal"},            {3500, 0, "CDoorKey"},
        {100, 500, "CDoor"},         {200, 500, "CSpeedup"},        {300, 500, "CStoongerStation"},
    };
    for (const SCase& c : cases) {
        auto it = placed.find({c.X, c.Y});
        ASSERT_NE(it, placed.end()) << c.Class << " at " << c.X;
        EXPECT_EQ(ClassOf(it->second), c.Class) << "at " << c.X << ", " << c.Y;
    }
    // The unknown names (and the decor band, which makes no entity of its own) stand nowhere.
    for (const auto& place : {std::pair{2600, 0}, std::pair{3200, 0}, std::pair{3300, 0}, std::pair{3400, 0},
                              std::pair{400, 500}})
        EXPECT_EQ(placed.count(place), 0u) << place.first << ", " << place.second;
    // The band's two items went into the tree the factory builds at its end.
    int bands = 0;
    for (Scene::CEntity* entity : Scene::Ents)
        bands += dynamic_cast<CFake3DItem*>(entity) != nullptr;
    EXPECT_EQ(bands, 1);
    EXPECT_TRUE(Fake3D::gBackItems.empty());

    // Warnings come in the order the elements are met, then the unresolved names are listed at the
    // end; "nobody" is the target no entity carries.
    EXPECT_EQ(Lines(log), (std::vector<std::string>{
                              "(WARN) Unknown entity 'spx'",
                              "(WARN) Unknown entity 'door_1'",
                              "(WARN) Unknown entity ''",
                              "(WARN) Duplicate entity name 'key_a'",
                              "(WARN) Unknown entity 'creeper_1'",
                              "(WARN) Unresolved references left:",
                              "\tnobody",
                          }));
}

// Names are matched by prefix in row order, so a row "a" ahead of a row "ab" would take "ab1".
// Each row's prefix plus "1" must stop at that row itself.
TEST(EntityFactoryRows, EveryRowIsTheFirstMatchOfItsOwnPrefixSoNoEarlierRowHidesIt)
{
    for (const auto rows : {LevelLoader::GetSphereRows(), LevelLoader::GetLineRows()})
        for (const LevelLoader::SFactoryRow& row : rows) {
            const std::string name = std::string(row.Prefix) + "1";
            const LevelLoader::SFactoryRow* first = nullptr;
            for (const LevelLoader::SFactoryRow& candidate : rows)
                if (!first && name.rfind(candidate.Prefix, 0) == 0)
                    first = &candidate;
            EXPECT_EQ(first, &row) << row.Prefix << " is taken by " << (first ? first->Prefix : "no row");
        }
}

TEST_F(EntityFactoryTest, ReferencesResolveAfterBothTablesToTheFirstOfANameAndMissingOnesStayUnresolved)
{
    KitTest::ScopedDataFolder data;
    data.Write("levels/goal.ld", "Splines = {}");
    CreateFrom(ReadFixture("factory_fixture.ld"), CreateWithWaiters);
    const auto placed = ByPlace();
    // The waiters stand at x = 100 to 400 along y = 0.
    auto waiter = [&](int x) { return dynamic_cast<CWaiter*>(placed.at({x, 0})); };
    using Found = std::vector<Scene::CEntity*>;
    // Named later in the same table, in the other table, twice, and never.
    EXPECT_EQ(waiter(100)->mFound, Found{placed.at({2800, 0})});
    EXPECT_EQ(waiter(400)->mFound, Found{placed.at({100, 500})});
    EXPECT_EQ(waiter(200)->mFound, Found{placed.at({1300, 0})});
    EXPECT_EQ(waiter(300)->mFound, Found{});
}

TEST_F(EntityFactoryTest, ALevelWithOnlyOneOfTheTablesLoadsIt)
{
    struct SCase {
        const char* Level;
        const char* Class;
    };
    const SCase cases[] = {
        {"Spheres = { { Name = 'bonus_1', Transform = { 1, 0, 0, 0, 1, 0, 0, 0, 1, 40, 50, 0 } } }", "CStar"},
        {"Lines = { { Name = 'speedup_1', Points = { {40, 50, 0}, {140, 50, 0} } } }", "CSpeedup"},
        {"Spheres = {}, Lines = { 'door_' }", nullptr}, // an element that is no table has no name
    };
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.Level);
        EXPECT_EQ(CreateFrom(c.Level), c.Class ? "" : "(WARN) Unknown entity ''\n");
        const auto placed = ByPlace();
        if (c.Class) {
            // The sphere stands at the Transform's 40, 50; the strip stands at its first point.
            ASSERT_EQ(placed.count({40, 50}), 1u);
            EXPECT_EQ(ClassOf(placed.at({40, 50})), c.Class);
        }
        // Clearing the scene keeps each case's ByPlace free of the previous case's entities.
        Scene::Clear();
    }
}

// Whether the entity offers each interface, in the order of the mask table below.
std::vector<bool> Interfaces(Scene::CEntity* e)
{
    // The order here must match the Interfaces columns in the cases below.
    return {dynamic_cast<IBonus*>(e) != nullptr,       dynamic_cast<IMagnetAttractable*>(e) != nullptr,
            dynamic_cast<ISuspendable*>(e) != nullptr, dynamic_cast<IStar*>(e) != nullptr,
            dynamic_cast<IStickPoint*>(e) != nullptr,  dynamic_cast<IPlayerStart*>(e) != nullptr,
            dynamic_cast<IDoor*>(e) != nullptr,        dynamic_cast<IDoorKey*>(e) != nullptr,
            dynamic_cast<ICreeper*>(e) != nullptr,     dynamic_cast<IDamageDealer*>(e) != nullptr,
            dynamic_cast<IRampPiece*>(e) != nullptr,   dynamic_cast<Physics::IBodyListener*>(e) != nullptr};
}

TEST_F(EntityFactoryTest, EachClassReportsItsMaskAndOffersOnlyItsInterfaces)
{
    // Names only, so objects share places; they are collected by class instead, one of each class,
    // and the player is left out.
    CreateFrom("Spheres = { { Name = 'bonus_1' }, { Name = 'sp_1' }, { Name = 'start_1' }, { Name = 'static_1' },"
               " { Name = 'mine_1' }, { Name = 'breakable_1' }, { Name = 'bumper_1' }, { Name = 'bumper_small_1' },"
               " { Name = 'aligned_box_1' }, { Name = 'cube_breakable_1' }, { Name = 'push_field_1' },"
               " { Name = 'magnet_1' }, { Name = 'small_health_1' }, { Name = 'creeper_1' },"
               " { Name = 's_creep_1' }, { Name = 'vibe_master_1' } }, Lines = { { Name = 'speedup_1' },"
               " { Name = 'stoonger_1', Points = { { 300, 0, 0 }, { 400, 0, 0 } } } }");
    WorldTest::ScopedImages images;
    // The symmetry animation is made directly, not by the factory, so it is added to the map by
    // hand.
    CSymmetryAni* flash = CSymmetryAni::Create("flash", {0, 0}, 1.0f);
    std::map<std::string, Scene::CEntity*> made;
    for (Scene::CEntity* entity : Scene::Ents)
        if (entity != mPlayer)
            made[ClassOf(entity)] = entity;
    made["CSymmetryAni"] = flash;

    struct SCase {
        const char* Class;
        unsigned Mask;
        std::vector<bool> Interfaces; // bonus, magnet, suspend, star, stick, start, door, key, creeper, damage,
                                      // ramp, body listener
    };
    // Each mask must equal GetTypeFlags exactly, and each class must offer exactly the marked
    // interfaces.
    const SCase cases[] = {
        {"CStar", 0x12, {true, true, false, true, false, false, false, false, false, false, false, true}},
        {"CStickPoint", 0x98, {false, false, false, false, true, false, false, false, false, false, false, true}},
        {"CPlayerStart", 0x10, {false, false, false, false, false, true, false, false, false, false, false, false}},
        {"CStaticObj", 0x10, {false, false, false, false, false, false, false, false, false, false, false, false}},
        {"CSymmetryAni", 0x10, {false, false, false, false, false, false, false, false, false, false, false, false}},
        {"CMine", 0x214, {false, false, false, false, false, false, false, false, false, true, false, true}},
        {"CBreakable", 0x10, {false, false, false, false, false, false, false, false, false, false, false, true}},
        {"CBumper large", 0x90, {false, false, false, false, false, false, false, false, false, false, false, true}},
        {"CBumper small", 0x90, {false, false, false, false, false, false, false, false, false, false, false, true}},
        {"CCube", 0x90, {false, false, false, false, false, false, false, false, false, false, false, true}},
        {"CCubeBreakable", 0x90, {false, false, false, false, false, false, false, false, false, false, false, true}},
        {"CPushField", 0x10, {false, false, false, false, false, false, false, false, false, false, false, true}},
        {"CSpeedup", 0x90, {false, false, false, false, false, false, false, false, false, false, false, true}},
        {"CBonus kind 4", 0x12, {true, true, true, false, false, false, false, false, false, false, false, true}},
        {"CHealth small", 0x10, {false, false, false, false, false, false, false, false, false, false, false, true}},
        {"CCreeper", 0x14, {false, false, false, false, false, false, false, false, true, true, false, true}},
        {"CSentientCreeper", 0x14, {false, false, false, false, false, false, false, false, true, true, false, true}},
        {"CStoongerStation", 0x1010,
         {false, false, false, false, false, false, false, false, false, false, false, true}},
        {"VibeMaster::CVibeMaster", 0x10,
         {false, false, false, false, false, false, false, false, true, false, false, true}},
    };
    for (const SCase& c : cases) {
        ASSERT_EQ(made.count(c.Class), 1u) << c.Class;
        EXPECT_EQ(made[c.Class]->GetTypeFlags(), c.Mask) << c.Class;
        EXPECT_EQ(Interfaces(made[c.Class]), c.Interfaces) << c.Class;
    }
}

} // namespace
