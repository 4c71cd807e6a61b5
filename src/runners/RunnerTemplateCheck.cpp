/*
 * Checks the settings and skeleton that runners are built from and reports what is wrong as
 * readable messages. CheckRunnerTemplates loads the player settings, the computer runner settings
 * and the skeleton in turn, passing numeric fields through CheckRules. All findings go into one
 * list, which is logged and returned, so a failure in one part does not hide those in the next.
 */
#include "runners/RunnerTemplateCheck.h"

#include <cmath>

#include "core/AIConfigData.h"
#include "core/PlayerConfigData.h"
#include "engine/anim/AnimationLibrary.h"
#include "engine/anim/SkeletonData.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "runners/PlayerAnimation.h"
#include "runners/RunnerTemplates.h"

namespace Korvel::Tumbra {

namespace {

// One lower bound for one field. minIncluded decides whether the bound itself is allowed, as for
// the times that may be zero.
struct Rule {
    const char* field;
    float value;
    float min;
    bool minIncluded;
};

// Appends one message for each failing rule and leaves the list alone otherwise. A value of 0 for
// jumpCoolTime passes because its bound is included, while 0 for jumpForce is reported as "must be
// above 0.000000, not 0.000000".
void CheckRules(const std::string& file, std::initializer_list<Rule> rules,
                std::vector<std::string>& problems) {
    for (const Rule& r : rules) {
        // The finite test is needed because infinity would otherwise pass any lower bound.
        const bool ok = std::isfinite(r.value) && (r.minIncluded ? r.value >= r.min : r.value > r.min);
        if (!ok)
            problems.push_back(file + ": field \"" + r.field + "\" must be " +
                               (r.minIncluded ? "at least " : "above ") + std::to_string(r.min) + ", not " +
                               std::to_string(r.value));
    }
}

// Builds the path only for the messages; the settings classes do their own loading.
std::string AssetFile(const char* typeName) {
    return "data/Data/" + std::string(typeName) + ".json";
}

} // namespace

// An empty result means that no check failed.
std::vector<std::string> CheckRunnerTemplates() {
    std::vector<std::string> problems;
    if (const PlayerConfigData* p = PlayerConfigData::Load()) {
        CheckRules(AssetFile(PlayerConfigData::FullTypeName),
                   {{"defaultMoveSpeed", p->DefaultMoveSpeed(), 0, false},
                    {"jumpForce", p->JumpForce(), 0, false},
                    {"groundCheckDist", p->GroundCheckDist(), 0, false},
                    {"jumpCoolTime", p->JumpCoolTime(), 0, true},
                    {"jumpDelay", p->JumpDelay(), 0, true},
                    {"giantismScale", p->GiantismScale(), 0, false}},
                   problems);
    } else {
        problems.push_back(AssetFile(PlayerConfigData::FullTypeName) +
                           ": the runner settings cannot be read");
    }
    if (const AIConfigData* a = AIConfigData::Load()) {
        const std::string file = AssetFile(AIConfigData::FullTypeName);
        CheckRules(file,
                   {{"checkRadiusRange", a->CheckRadiusRange(), 0, false},
                    {"aiLogicProcessMinDuration", a->AILogicProcessMinDuration(), 0, false},
                    {"aiLogicProcessMaxDuration", a->AILogicProcessMaxDuration(), 0, false}},
                   problems);
        // Equal durations are accepted. This compares two fields with each other, which a Rule
        // cannot express, so it stands apart from the list above.
        if (a->AILogicProcessMaxDuration() < a->AILogicProcessMinDuration())
            problems.push_back(
                file +
                ": field \"aiLogicProcessMaxDuration\" must not be below \"aiLogicProcessMinDuration\"");
    } else {
        problems.push_back(AssetFile(AIConfigData::FullTypeName) +
                           ": the computer runner settings cannot be read");
    }
    const std::string skeletonFile =
        engine::Resources::Resolve(RunnerTemplates::SkeletonResource, ".json").string();
    auto skeleton = engine::AnimationLibrary::Instance().Skeleton(RunnerTemplates::SkeletonResource);
    // A placeholder counts as unreadable too, and the clip checks are skipped so that one bad file
    // does not also yield a message for every clip.
    if (!skeleton || skeleton->placeholder) {
        // The library has logged why; the template cannot be made from it.
        problems.push_back(skeletonFile + ": the runner skeleton cannot be read");
    } else {
        // Uses the list PlayerAnimation declares beside its clip constants, so a clip added there
        // is checked here as well. Each missing clip gets its own message.
        for (const char* clip : ::PlayerAnimation::ClipNames)
            if (!skeleton->FindClip(clip))
                problems.push_back(skeletonFile + ": field \"clips\" has no clip \"" + clip + "\"");
    }
    for (const auto& problem : problems)
        engine::Log::Error("Runner template: " + problem);
    return problems;
}

} // namespace Korvel::Tumbra
