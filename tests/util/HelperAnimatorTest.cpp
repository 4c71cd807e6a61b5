/*
 * Asks the Helper queries what an Animator is playing in three situations, in this order: no
 * animator at all, an animator without a controller, and one with a machine of two states. The
 * first two must give empty answers rather than fail.
 */
#include "tests/engine/anim/AnimFixture.h"
#include "util/Helper.h"

using namespace engine;
using Korvel::Helper;

namespace {

class HelperAnimatorTest : public AnimTest {};

TEST_F(HelperAnimatorTest, AnswersAboutLayerZero) {
    EXPECT_FALSE(Helper::IsCheckAnimationPlayingByName(nullptr, "Show"));
    EXPECT_EQ(Helper::AnimatorCurrentPlayAnimationClip(nullptr), nullptr);
    EXPECT_FALSE(Helper::AnimatorCurrentPlayAnimationName(nullptr).has_value());

    auto& anim = GameObject::Create("Popup").AddComponent<Animator>();
    // No machine yet: nothing plays.
    EXPECT_FALSE(Helper::IsCheckAnimationPlayingByName(&anim, "Show"));
    EXPECT_EQ(Helper::AnimatorCurrentPlayAnimationClip(&anim), nullptr);
    EXPECT_FALSE(Helper::AnimatorCurrentPlayAnimationName(&anim).has_value());

    anim.SetController(Machine(R"({"states": [
        {"name": "Show", "length": 0.3, "clip": "PopupShow"},
        {"name": "Hide", "length": 0.2}]})"));
    // No time has been stepped: the first listed state plays as soon as the controller is set. The
    // question is about the state's name, "Show", whereas the name query below answers with its
    // clip, "PopupShow".
    EXPECT_TRUE(Helper::IsCheckAnimationPlayingByName(&anim, "Show"));
    EXPECT_FALSE(Helper::IsCheckAnimationPlayingByName(&anim, "Hide"));
    EXPECT_EQ(Helper::AnimatorCurrentPlayAnimationName(&anim), "PopupShow");
    anim.Play("Hide");
    const AnimationClip* clip = Helper::AnimatorCurrentPlayAnimationClip(&anim);
    ASSERT_NE(clip, nullptr);
    // "Hide" names no clip, so the one reported carries the state's own name and its length of
    // 0.2.
    EXPECT_EQ(clip->name, "Hide");
    EXPECT_FLOAT_EQ(clip->length, 0.2f);
    EXPECT_TRUE(Helper::IsCheckAnimationPlayingByName(&anim, "Hide"));
}

} // namespace
