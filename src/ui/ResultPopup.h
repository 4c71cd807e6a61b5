#pragma once
// The result of a run, shown a second after a game over: the score and the best score, and the
// choice between continuing the run (while continues are left and before the offer's bar runs out)
// and going back to the title. Its animation states move it between the offer and the final choice;
// the operations below the animations are called from their marked frames.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/anim/AnimationEventReceiver.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"
#include "ui/PopUp.h"

namespace engine {
class Animator;
class Button;
class Text;
} // namespace engine

namespace Korvel::Tumbra {

class ContinueButton;
class RankingPanel;
class ToastMessage;

// The analytics event of a run that ends at the result ("ingame_end").
struct IngameEndEvent {
    static constexpr const char* Name = "ingame_end";
    std::optional<std::string> uid; // none when nobody is signed in
    std::string utc;
    int64_t score = 0;
    int64_t bestScore = 0;
};

// "UTC yyyy-MM-dd HH:mm" of a moment, in UTC.
std::string FormatUtcTime(std::chrono::system_clock::time_point moment);

class ResultPopup : public PopUp, public engine::IAnimationEventReceiver {
    TUMBRA_COMPONENT(ResultPopup)
public:
    // The continue's advertisement was watched: the run goes on (a replay grants it at its tick).
    void OnContinueRewarded();
    static const int32_t Hash_ShowContinue;
    static const int32_t Hash_ShowFinal;
    static const int32_t Hash_ShowContinueToFinal;
    static const int32_t Hash_FinalEnd;

    ResultPopup() = default;
    ResultPopup(const ResultPopup& o);

    // Set in the scene.
    engine::Ref<engine::Text> utcTimeText, newRecordText, scoreDescriptionText, bestScoreText, scoreText;
    engine::Ref<engine::Button> noThanksButton;
    engine::Ref<engine::Text> noTanksText;
    engine::Ref<engine::Button> shareButton, homeButton;
    engine::Ref<ContinueButton> continueButton;
    engine::Ref<RankingPanel> rankingBoard;
    // The rank box as a button: it opens today's top ten. May be absent.
    engine::Ref<engine::Button> rankingListButton;
    // The notice for a share the system refused.
    engine::Ref<ToastMessage> toastMessage;
    // The store page's web address, shared by the share button (a deployment setting).
    std::string shareURL;

    // The services around a run, until the cloud is wired in: the server's clock (the device's),
    // the signed-in user (nobody), the best score of the user record (0) and the analytics (none).
    std::function<std::chrono::system_clock::time_point()> nowTime;
    std::function<std::optional<std::string>()> userId;
    std::function<int32_t()> storedBestScore;
    std::function<void(const IngameEndEvent&)> sendIngameEnd;

    bool CanContinue() const { return continueCount > 0; }
    int32_t ContinueCount() const { return continueCount; }

    void Init() override;
    void OpenPopUp(const PopupValues* values = nullptr) override;
    void ClosePopUp(const PopupValues* values = nullptr) override;

    // Called from the animations' marked frames.
    void ShowRankingBoard();
    void StartContinueProgass();
    void StopContinuePrograss();
    void OnEndClosePopup();
    bool OnAnimationEvent(const std::string& name) override;

    void RemapReferences(const engine::CloneMap& map) override;

private:
    void OnContinue();
    void OnNoThanks();
    void OnShare();
    void OnHome();
    void OnRankingList();
    void Play(int32_t stateHash);
    void PlayClosing();
    int32_t StoredBestScore() const { return storedBestScore ? storedBestScore() : 0; }
    std::chrono::system_clock::time_point Now() const {
        return nowTime ? nowTime() : std::chrono::system_clock::now();
    }

    engine::Ref<engine::Animator> animator;
    int32_t continueCount = 3;
    // From the close request to the end of the closing animation: the buttons no longer act, so a
    // second tap cannot grant a second continue or reset the game twice.
    bool isClosing = false;
};

} // namespace Korvel::Tumbra
