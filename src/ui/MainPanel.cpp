/*
 * Shows the scores of a run, the best-score banner and the item gauge, steered by three game
 * events and by calls from outside. Awake registers the handlers and hides the panel; StartGame
 * fills in the scores and shows it, GameOver stops the gauge, and ResetGame hides the panel again.
 * UpdateBestScore and UseItem each start a coroutine, one for the banner and one for the gauge.
 * OnDisable stops the gauge and puts the banner back.
 */
#include "ui/MainPanel.h"

#include <algorithm>

#include "audio/GlobalSoundManager.h"
#include "audio/KeySound.h"
#include "core/GameConfigData.h"
#include "core/GlobalManagerTable.h"
#include "engine/anim/Animator.h"
#include "engine/task/Cancellation.h"
#include "engine/time/Time.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "ui/RunControls.h"
#include "util/Helper.h"

namespace Korvel::Tumbra {

const int32_t MainPanel::Hash_ShowBestScore = engine::Animator::StringToHash("Show");

MainPanel::MainPanel() = default;
// Written by hand because the unique_ptr member rules out a default copy. The gauge source and the
// banner flag keep their initial values, so a copy starts with no gauge running. A new reference
// field belongs both here and in RemapReferences.
MainPanel::MainPanel(const MainPanel& o)
    : BasePanel(o), bestScoreText(o.bestScoreText), currentScoreText(o.currentScoreText),
      bestScoreAnimator(o.bestScoreAnimator), scoreDescriptionText(o.scoreDescriptionText),
      itemImage(o.itemImage), itemCoolTimeGaugeImage(o.itemCoolTimeGaugeImage), itemObj(o.itemObj) {}
MainPanel::~MainPanel() {
    Helper::CancelAsyncSafe(showItemGaugeProgressCor);
}

void MainPanel::RemapReferences(const engine::CloneMap& map) {
    map.Apply(bestScoreText);
    map.Apply(currentScoreText);
    map.Apply(bestScoreAnimator);
    map.Apply(scoreDescriptionText);
    map.Apply(itemImage);
    map.Apply(itemCoolTimeGaugeImage);
    map.Apply(itemObj);
}

void MainPanel::Awake() {
    AddEvent(EventType::GameOver, [this] { StopGauge(); });
    AddEvent(EventType::ResetGame, [this] { OnResetGame(); });
    AddEvent(EventType::StartGame, [this] { OnStartGame(); });
    RegisterEventTable();
    gameObject().SetActive(false);
}

void MainPanel::OnDisable() {
    StopGauge();
    EndBanner();
}

void MainPanel::OnStartGame() {
    if (RunControls* flow = RunControls::Find()) {
        if (engine::Text* text = currentScoreText.Get())
            text->SetText(std::to_string(flow->CurrentPlayerScore()));
        if (engine::Text* text = bestScoreText.Get()) text->SetText(std::to_string(flow->BestPlayerScore()));
    }
    gameObject().SetActive(true);
}

void MainPanel::OnResetGame() {
    StopGauge();
    gameObject().SetActive(false);
    // The flag stays true after the banner ends, which limits a run to one banner; clearing it
    // lets the next run show its own.
    isShowBestScoreAnimation = false;
}

void MainPanel::Punch(engine::Transform& target) {
    engine::Sequence punch;
    punch.SetTarget(&target, target.gameObject().Life());
    punch.Append(engine::DOScale(target, PunchScale, PunchUpSeconds));
    punch.Append(engine::DOScale(target, 1.0f, PunchDownSeconds));
}

void MainPanel::UpdateScoreUI(const std::string& score) {
    engine::Text* text = currentScoreText.Get();
    if (!text) return;
    text->SetText(score);
    // A score can change again within the 0.4 seconds of a punch (0.15 up, 0.25 down). The running
    // punch is killed first so that two do not drive the same scale; the new one still ends at 1.
    engine::Tweens::Kill(&text->transform());
    Punch(text->transform());
}

void MainPanel::UpdateBestScore(const std::string& bestScore, bool isFirstAchieveBestScore) {
    if (engine::Text* text = bestScoreText.Get()) {
        text->SetText(bestScore);
        Punch(text->transform());
    }
    // The text changes on each call, but the banner also needs a first best score, no earlier
    // banner in this run and a visible panel.
    if (!isFirstAchieveBestScore || isShowBestScoreAnimation || !gameObject().activeInHierarchy()) return;
    if (engine::Animator* banner = bestScoreAnimator.Get()) banner->gameObject().SetActive(true);
    StartRoutine([this] { return ShowBestScoreRoutine(); });
    isShowBestScoreAnimation = true;
}

engine::Task<void> MainPanel::ShowBestScoreRoutine() {
    if (engine::Text* caption = scoreDescriptionText.Get()) {
        engine::Transform& t = caption->transform();
        // Only the width shrinks: x reaches 0 after 0.5 seconds, while y and z are read back and
        // kept. The caption then stays flat until EndBanner, 1.5 seconds after the start.
        engine::Tweens::To([&t] { return t.localScale().x; },
                           [&t](float x) {
                               engine::Vec3 s = t.localScale();
                               t.SetLocalScale({x, s.y, s.z});
                           },
                           0.0f, CaptionSqueezeSeconds)
            .SetTarget(&t, t.gameObject().Life());
    }
    if (engine::Animator* banner = bestScoreAnimator.Get()) banner->Play(Hash_ShowBestScore);
    if (GlobalSoundManager* sound = GlobalManagerTable::SoundManager())
        sound->PlaySFX(Key::Sound::BestScore, 1, false, 1);
    co_await engine::WaitSeconds(BannerSeconds);
    EndBanner();
}

void MainPanel::EndBanner() {
    if (engine::Text* caption = scoreDescriptionText.Get()) {
        // The tween goes first, or its next step would write a squeezed width over the restored
        // scale.
        engine::Tweens::Kill(&caption->transform());
        caption->transform().SetLocalScale(engine::Vec3::One());
    }
    if (engine::Animator* banner = bestScoreAnimator.Get()) banner->gameObject().SetActive(false);
}

void MainPanel::UseItem(ItemType itemType, float duration) {
    if (engine::GameObject* group = itemObj.Get()) group->SetActive(true);
    if (engine::Image* image = itemImage.Get())
        if (const GameConfigData* config = GameConfigData::Instance())
            image->SetSprite(config->GetItemSprite(itemType));
    // An item used while another is running replaces it: the old gauge is cancelled before a new
    // source takes its place.
    StopGauge();
    if (engine::Image* gauge = itemCoolTimeGaugeImage.Get()) gauge->fillAmount = 0;
    showItemGaugeProgressCor = std::make_unique<engine::CancellationTokenSource>();
    engine::CancellationToken token = showItemGaugeProgressCor->Token();
    StartRoutine([this, duration, token] { return ShowItemGaugeProgress(duration, token); });
}

engine::Task<void> MainPanel::ShowItemGaugeProgress(float duration, engine::CancellationToken token) {
    float elapsed = 0;
    // A duration of 0 or less skips the loop, so the division below never sees it. The last step
    // can overshoot: with a duration of 2 and 2.01 elapsed, the ratio 1.005 is clamped to 1.
    while (elapsed < duration) {
        elapsed += engine::Time::deltaTime();
        if (engine::Image* gauge = itemCoolTimeGaugeImage.Get())
            gauge->fillAmount = std::clamp(elapsed / duration, 0.0f, 1.0f);
        co_await engine::NextFrame(token);
    }
    if (engine::GameObject* group = itemObj.Get()) group->SetActive(false);
    // IsGaugeRunning goes by this pointer, so a gauge that has run out must clear it.
    showItemGaugeProgressCor.reset();
}

void MainPanel::StopGauge() {
    Helper::CancelAsyncSafe(showItemGaugeProgressCor);
    showItemGaugeProgressCor.reset();
}

void MainPanel::ActiveItemObj(bool active) {
    if (engine::GameObject* group = itemObj.Get()) group->SetActive(active);
}

} // namespace Korvel::Tumbra
