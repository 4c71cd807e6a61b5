// Named layers, the collision matrix from data, and fixtures following their object's layer.
#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"
#include "engine/physics/Physics2D.h"

using namespace engine;

using LayerTest = PhysicsTest;

TEST_F(LayerTest, NamesMapToIndicesAndMasks) {
    for (const char* name :
         {"Default", "Ground", "DeadZone", "Thorn", "Player", "AI", "Coin", "Item", "Trigger"})
        EXPECT_GE(LayerMask::NameToLayer(name), 0) << name;
    EXPECT_EQ(LayerMask::NameToLayer("Default"), 0);
    EXPECT_EQ(LayerMask::NameToLayer("Nope"), -1);
    int ground = LayerMask::NameToLayer("Ground"), thorn = LayerMask::NameToLayer("Thorn");
    EXPECT_EQ(LayerMask::GetMask({"Ground", "Thorn"}), (1 << ground) | (1 << thorn));
    // An unknown name adds no bit. Its index is -1, and a shift by that would be undefined.
    EXPECT_EQ(LayerMask::GetMask({"Ground", "Nope"}), 1 << ground);
    EXPECT_EQ(LayerMask::LayerToName(thorn), "Thorn");
}

TEST_F(LayerTest, MatrixDecidesWhetherBodiesMeet) {
    // Runners pass through each other but stand on the ground.
    auto& ground = Box("ground", {0, 0}, {10, 1}, "Ground");
    // Both runners start at 0.9, so their undersides are 0.1 into the ground's top at 0.5 and they
    // fully overlap each other. Position alone would let all three pairs begin at once; the matrix
    // leaves only the two with the ground.
    auto& player = Box("player", {0, 0.9f}, {1, 1}, "Player");
    auto& ai = Box("ai", {0, 0.9f}, {1, 1}, "AI");
    Body(player);
    Body(ai);
    Record(ground);
    Record(player);
    Steps(2);
    EXPECT_EQ(Only("ground:CollisionEnter").size(), 2u);
    EXPECT_TRUE(Only("player:CollisionEnter:ai").empty());
    EXPECT_TRUE(
        Physics2D::GetIgnoreLayerCollision(LayerMask::NameToLayer("Player"), LayerMask::NameToLayer("AI")));

    // A change of the matrix at run time applies to fixtures that already exist.
    // (Box2D pairs refiltered fixtures at the end of a step, so they meet on the next one.)
    Physics2D::IgnoreLayerCollision(LayerMask::NameToLayer("Player"), LayerMask::NameToLayer("AI"), false);
    Steps(2);
    EXPECT_EQ(Only("player:CollisionEnter:ai").size(), 1u);
}

TEST_F(LayerTest, ChangingAnObjectsLayerRefiltersItsFixture) {
    Box("ground", {0, 0}, {4, 4}, "Ground");
    // This box and the AI one share the same spot from the start, so only their layers can keep
    // them apart.
    auto& thing = Box("thing", {0, 0}, {1, 1}, "Player");
    Body(thing);
    auto& ai = Box("ai", {0, 0}, {1, 1}, "AI");
    Body(ai);
    Record(ai);
    Steps(1);
    EXPECT_TRUE(Only("ai:CollisionEnter:thing").empty());
    thing.SetLayer(LayerMask::NameToLayer("Default"));
    Steps(2);
    EXPECT_EQ(Only("ai:CollisionEnter:thing").size(), 1u);
    // The raycast mask reads the new layer too.
    EXPECT_EQ(Physics2D::OverlapCircle({0, 0}, 0.1f, LayerMask::GetMask({"Player"})), nullptr);
}

TEST(PhysicsLayersLoad, BadFilesAreRefusedWithTheField) {
    struct Case {
        const char* json;
        const char* field;
    };
    // The first seven rows spoil the names: a root that is no object, a list that is absent or
    // empty, Default not first, a repeated name, a number, and 17 names, one more than the 16
    // category bits of a Box2D filter. The last three spoil the pairs: an unknown name, a pair of
    // one, and an object in place of the list.
    const Case cases[] = {
        {R"([1, 2])", "layers"},
        {R"({"ignore": []})", "layers"},
        {R"({"layers": []})", "layers"},
        {R"({"layers": ["Ground", "Default"]})", "layers"},
        {R"({"layers": ["Default", "A", "A"]})", "layers"},
        {R"({"layers": ["Default", 3]})", "layers"},
        {R"({"layers": ["Default","a","b","c","d","e","f","g","h","i","j","k","l","m","n","o","p"]})",
         "layers"},
        {R"({"layers": ["Default"], "ignore": [["Default", "Nope"]]})", "ignore"},
        {R"({"layers": ["Default"], "ignore": [["Default"]]})", "ignore"},
        {R"({"layers": ["Default"], "ignore": {"a": 1}})", "ignore"},
    };
    for (const Case& c : cases) {
        PhysicsLayers layers;
        // A good table goes in first, so that there is something a refused load could spoil.
        ASSERT_TRUE(layers.Load(nlohmann::json::parse(R"({"layers": ["Default", "Ground"]})"), "good.json"));
        auto refused = layers.Load(nlohmann::json::parse(c.json), "layers.json");
        ASSERT_FALSE(refused) << c.json;
        const std::string& error = refused.Error().message;
        // The field is looked for with its quotes, since the file name layers.json would match the
        // bare word.
        EXPECT_NE(error.find(std::string("'") + c.field + "'"), std::string::npos)
            << c.json << " -> " << error;
        EXPECT_EQ(layers.NameToLayer("Ground"), 1) << "a refused file leaves the table as it was";
    }
}

TEST(PhysicsLayersLoad, GoodFileSetsNamesAndSymmetricIgnores) {
    PhysicsLayers layers;
    auto loaded = layers.Load(
        nlohmann::json::parse(R"({"layers": ["Default", "A", "B"], "ignore": [["A", "B"]]})"), "layers.json");
    ASSERT_TRUE(loaded) << loaded.Error().message;
    EXPECT_EQ(layers.Count(), 3);
    // A is 1 and B is 2. The file gives the pair in one order only, yet both orders must be
    // ignored, while A still meets itself.
    EXPECT_FALSE(layers.Collides(1, 2));
    EXPECT_FALSE(layers.Collides(2, 1));
    EXPECT_TRUE(layers.Collides(1, 1));
    EXPECT_EQ(layers.CollisionMask(1) & (1 << 2), 0);
}

TEST_F(LayerTest, ShippedFileLoads) {
    auto reloaded = PhysicsWorld::Instance().ReloadLayers();
    // gtest builds the streamed text only on failure, so Error() is not asked of a good result.
    EXPECT_TRUE(reloaded) << reloaded.Error().message;
}
