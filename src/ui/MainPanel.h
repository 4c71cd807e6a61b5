#pragma once
// The heads-up display of a run: the current score, the best score, the best-score banner and the
// gauge of the item in use. It sits hidden in the scene until a run starts, stays up over the result
// popup after a game over, and hides when the game is reset to the title.
#include <cstdint>
#include <memory>
#include <string>

#include "core/Enums.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "engine/task/Task.h"
#include "ui/BasePanel.h"

namespace engine {
class Animator;
class CancellationTokenSource;
class Image;
class Text;
class Transform;
} // namespace engine

namespace Korvel::Tumbra {

class MainPanel : public BasePanel {
    TUMBRA_COMPONENT(MainPanel)
public:
    // The punch of a score that changes: up to this size, then back to the unit scale.
    static constexpr float PunchScale = 1.5f;
    static constexpr float PunchUpSeconds = 0.15f;
    static constexpr float PunchDownSeconds = 0.25f;
    static constexpr float CaptionSqueezeSeconds = 0.5f;
    static constexpr float BannerSeconds = 1.5f;

    MainPanel();
    MainPanel(const MainPanel& o);
    ~MainPanel() override;

    // Set in the scene.
    engine::Ref<engine::Text> bestScoreText;
    engine::Ref<engine::Text> currentScoreText;
    engine::Ref<engine::Animator> bestScoreAnimator; // its object shows only while the banner plays
    engine::Ref<engine::Text> scoreDescriptionText;
    engine::Ref<engine::Image> itemImage;
    engine::Ref<engine::Image> itemCoolTimeGaugeImage;
    engine::Ref<engine::GameObject> itemObj;

    static const int32_t Hash_ShowBestScore;

    void UpdateScoreUI(const std::string& score);
    void UpdateBestScore(const std::string& bestScore, bool isFirstAchieveBestScore);
    void UseItem(ItemType itemType, float duration);
    void ActiveItemObj(bool active);

    bool IsShowBestScoreAnimation() const { return isShowBestScoreAnimation; }
    bool IsGaugeRunning() const { return showItemGaugeProgressCor != nullptr; }

    void Awake() override;
    void OnDisable() override;
    void RemapReferences(const engine::CloneMap& map) override;

private:
    void OnStartGame();
    void OnResetGame();
    void StopGauge();
    void Punch(engine::Transform& target);
    // Puts the caption back and hides the banner: a banner cut short by hiding must not leave the
    // caption squeezed for the next run.
    void EndBanner();
    engine::Task<void> ShowBestScoreRoutine();
    engine::Task<void> ShowItemGaugeProgress(float duration, engine::CancellationToken token);

    bool isShowBestScoreAnimation = false;
    std::unique_ptr<engine::CancellationTokenSource> showItemGaugeProgressCor;
};

} // namespace Korvel::Tumbra
