/*
 * Runs the result popup as a chain of animation states whose marked frames call back through
 * OnAnimationEvent. Init wires the buttons once, and OpenPopUp fills the texts and starts with
 * either the continue offer or the final choice. Leaving goes through PlayClosing, and the popup
 * is hidden only in OnEndClosePopup; isClosing bridges the time between and holds off the
 * continue, no thanks and home buttons. continueCount outlives a single opening: a rewarded
 * continue spends one and going home refills it.
 */
#include "ui/ResultPopup.h"

#include <cstdio>
#include <ctime>

#include "audio/GlobalSoundManager.h"
#include "audio/HelperButton.h"
#include "audio/KeySound.h"
#include "audio/ShareManager.h"
#include "core/GameConfigData.h"
#include "core/GlobalEventManager.h"
#include "core/GlobalManagerTable.h"
#include "core/ManagerTable.h"
#include "engine/anim/Animator.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "services/GlobalAdsManager.h"
#include "ui/ContinueButton.h"
#include "ui/KeyPopup.h"
#include "ui/PopupController.h"
#include "ui/RankingPanel.h"
#include "ui/RunControls.h"
#include "ui/ToastMessage.h"

namespace Korvel::Tumbra {

// The hashes stand for states looked up by name, so each string has to match its state in the
// animator.
const int32_t ResultPopup::Hash_ShowContinue = engine::Animator::StringToHash("ShowContinue");
const int32_t ResultPopup::Hash_ShowFinal = engine::Animator::StringToHash("ShowFinal");
const int32_t ResultPopup::Hash_ShowContinueToFinal = engine::Animator::StringToHash("ShowContinueToFinal");
const int32_t ResultPopup::Hash_FinalEnd = engine::Animator::StringToHash("FinalEnd");

std::string FormatUtcTime(std::chrono::system_clock::time_point moment) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(moment);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so 125 and 0 print as 2025-01.
    std::snprintf(text, sizeof text, "UTC %04d-%02d-%02d %02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min);
    return text;
}

// animator, continueCount and isClosing are not copied and start from their in-class values; Init
// then looks up the copy's own animator and reads the configured count. A new scene field has to
// be added here and, if it is a reference, in RemapReferences too.
ResultPopup::ResultPopup(const ResultPopup& o)
    : PopUp(o), utcTimeText(o.utcTimeText), newRecordText(o.newRecordText),
      scoreDescriptionText(o.scoreDescriptionText), bestScoreText(o.bestScoreText), scoreText(o.scoreText),
      noThanksButton(o.noThanksButton), noTanksText(o.noTanksText), shareButton(o.shareButton),
      homeButton(o.homeButton), continueButton(o.continueButton), rankingBoard(o.rankingBoard),
      rankingListButton(o.rankingListButton), toastMessage(o.toastMessage), shareURL(o.shareURL),
      nowTime(o.nowTime), userId(o.userId), storedBestScore(o.storedBestScore),
      sendIngameEnd(o.sendIngameEnd) {}

void ResultPopup::RemapReferences(const engine::CloneMap& map) {
    PopUp::RemapReferences(map);
    map.Apply(utcTimeText);
    map.Apply(newRecordText);
    map.Apply(scoreDescriptionText);
    map.Apply(bestScoreText);
    map.Apply(scoreText);
    map.Apply(noThanksButton);
    map.Apply(noTanksText);
    map.Apply(shareButton);
    map.Apply(homeButton);
    map.Apply(continueButton);
    map.Apply(rankingListButton);
    map.Apply(rankingBoard);
    map.Apply(toastMessage);
}

void ResultPopup::Init() {
    // A second pass would refill the continues and hide a popup that may be open.
    if (isInit) return;
    isInit = true;
    animator = engine::Ref<engine::Animator>(GetComponent<engine::Animator>());
    // Without a config the in-class count of 3 stays.
    if (const GameConfigData* config = GameConfigData::Instance()) continueCount = config->ContinueCount();
    auto clickSound = [this] { OnClickSound(); };
    SafeOneAddListener(
        shareButton.Get(), [this] { OnShare(); }, clickSound);
    SafeOneAddListener(
        continueButton.Get(), [this] { OnContinue(); }, clickSound);
    SafeOneAddListener(
        homeButton.Get(), [this] { OnHome(); }, clickSound);
    SafeOneAddListener(
        noThanksButton.Get(), [this] { OnNoThanks(); }, clickSound);
    SafeOneAddListener(
        rankingListButton.Get(), [this] { OnRankingList(); }, clickSound);
    gameObject().SetActive(false);
}

void ResultPopup::Play(int32_t stateHash) {
    if (engine::Animator* anim = animator.Get()) anim->Play(stateHash);
}

void ResultPopup::OpenPopUp(const PopupValues*) {
    if (IsOpen()) return;
    if (GlobalSoundManager* sound = GlobalManagerTable::SoundManager())
        sound->PlaySFX(Key::Sound::OpenResult, 1, false, 1);
    const RunControls* flow = RunControls::Find();
    const int32_t best = flow ? flow->BestPlayerScore() : 0;
    const int32_t score = flow ? flow->CurrentPlayerScore() : 0;
    if (engine::Text* text = utcTimeText.Get()) text->SetText(FormatUtcTime(Now()));
    if (engine::Text* text = bestScoreText.Get()) text->SetText(std::to_string(best));
    if (engine::Text* text = scoreText.Get()) text->SetText(std::to_string(score));
    // A stored best of 120 against a best of 150 is a new record; an equal 150 is not, and the
    // plain caption shows instead. The two labels share one place, so exactly one is switched on.
    const bool newRecord = StoredBestScore() < best;
    if (engine::Text* text = newRecordText.Get()) text->gameObject().SetActive(newRecord);
    if (engine::Text* text = scoreDescriptionText.Get()) text->gameObject().SetActive(!newRecord);
    if (ContinueButton* button = continueButton.Get()) button->Show(continueCount);
    isClosing = false;
    gameObject().SetActive(true);
    // The board comes in on the opening animation's frame (ShowRankingBoard), its gauge from empty.
    if (RankingPanel* board = rankingBoard.Get()) {
        // This also marks the gauge as not played, so a verdict arriving before ShowRankingBoard
        // changes the text without starting the gauge.
        board->SetRankingText(score);
        board->gameObject().SetActive(false);
    }
    // With no continues left the offer is skipped and the final choice comes up directly.
    Play(continueCount <= 0 ? Hash_ShowFinal : Hash_ShowContinue);
    InvokeOnOpened();
}

void ResultPopup::ClosePopUp(const PopupValues*) {
    if (!IsOpen() || isClosing) return;
    PlayClosing();
}

// Shared by ClosePopUp and the end of OnHome's reset. It does not test isClosing itself, because
// OnHome has already set it by then.
void ResultPopup::PlayClosing() {
    isClosing = true;
    // Without an animator no marked frame would ever call OnEndClosePopup, so the popup closes at
    // once.
    if (!animator) return OnEndClosePopup(); // no closing animation to wait for
    // Otherwise the bar could run out during the closing animation and switch it to the final
    // choice.
    StopContinuePrograss();
    Play(Hash_FinalEnd);
}

void ResultPopup::OnEndClosePopup() {
    isClosing = false;
    // Listeners are told while the object is still active and isClosing is already down.
    InvokeOnClosed();
    gameObject().SetActive(false);
}

void ResultPopup::ShowRankingBoard() {
    RankingPanel* board = rankingBoard.Get();
    if (!board) return;
    board->gameObject().SetActive(true);
    const RunControls* flow = RunControls::Find();
    board->PlayRankingGauge(flow ? flow->CurrentPlayerScore() : 0);
}

void ResultPopup::StartContinueProgass() {
    // When the bar runs out, the popup moves to the final choice just as a tap on "No thanks"
    // does.
    if (ContinueButton* button = continueButton.Get())
        button->StartPrograss([this] { Play(Hash_ShowContinueToFinal); });
}

void ResultPopup::StopContinuePrograss() {
    if (ContinueButton* button = continueButton.Get()) button->StopPrograss();
}

// The strings must equal the event names in the animation data, spelling included. False tells the
// caller that the name is not one of this popup's.
bool ResultPopup::OnAnimationEvent(const std::string& name) {
    if (name == "StartContinueProgass") {
        StartContinueProgass();
    } else if (name == "StopContinuePrograss") {
        StopContinuePrograss();
    } else if (name == "OnEndClosePopup") {
        OnEndClosePopup();
    } else if (name == "ShowRankingBoard") {
        ShowRankingBoard();
    } else {
        return false;
    }
    return true;
}

void ResultPopup::OnContinue() {
    engine::Log::Info("ContinueCount " + std::to_string(continueCount));
    if (continueCount <= 0 || isClosing) return;
    // The bar must not run out behind the advertisement and take the offer away.
    StopContinuePrograss();
    // Without an advertisement to show nothing further happens: the popup stays, the offer stopped,
    // and the ads manager loads the next one.
    GlobalAdsManager* ads = GlobalManagerTable::AdsManager();
    if (!ads) return;
    // The reward may arrive after the popup is destroyed, so the callback holds a Ref it can test
    // instead of a bare pointer.
    engine::Ref<ResultPopup> self(this);
    ads->ShowRewardedAd([self] {
        if (self) self->OnContinueRewarded();
    });
}

void ResultPopup::OnContinueRewarded() {
    // A reward for a popup that was left in the meantime continues nothing.
    if (!IsOpen() || isClosing || continueCount <= 0) return;
    // Closing comes first: it sets isClosing, or closes outright without an animator, so a
    // repeated reward fails the check above and one offer spends one continue. The count drops
    // only here, so a tap without a reward costs nothing.
    ClosePopUp();
    if (GlobalEventManager* bus = ManagerTable::EventManager())
        bus->PostNotification(EventType::ContinueGame, this);
    --continueCount;
}

void ResultPopup::OnNoThanks() {
    if (isClosing) return;
    StopContinuePrograss();
    Play(Hash_ShowContinueToFinal);
}

void ResultPopup::OnShare() {
    ShareManager* share = ShareManager::Instance();
    // A missing manager and a refused share both end in the notice.
    if (share && share->ShowShareText(shareURL, "Share App")) return;
    if (ToastMessage* toast = toastMessage.Get()) toast->Show("Sharing is not available right now");
}

void ResultPopup::OnHome() {
    if (isClosing) return;
    isClosing = true; // the reset closes the popup once it has run
    if (sendIngameEnd) {
        const RunControls* flow = RunControls::Find();
        // The event is filled and sent before ResetGame starts, while the flow still holds the
        // score of the run that ended.
        IngameEndEvent event;
        event.uid = userId ? userId() : std::nullopt;
        event.utc = FormatUtcTime(Now());
        event.score = flow ? flow->CurrentPlayerScore() : 0;
        event.bestScore = StoredBestScore();
        sendIngameEnd(event);
    }
    // A new game gets the configured continues again, as the first one did.
    const GameConfigData* config = GameConfigData::Instance();
    continueCount = config ? config->ContinueCount() : 3;
    engine::Ref<ResultPopup> self(this);
    // ClosePopUp would return early because isClosing is already set, so the callback goes to
    // PlayClosing directly. It first checks that the popup still exists and is open, since the
    // reset may finish much later.
    auto closeResult = [self] {
        if (self && self->IsOpen()) self->PlayClosing();
    };
    if (RunControls* flow = RunControls::Find()) {
        // The task is not awaited; the callback does the closing. Without a game flow there is
        // nothing to reset and the popup closes right away.
        flow->ResetGame(closeResult).Forget();
    } else {
        closeResult();
    }
}

void ResultPopup::OnRankingList() {
    if (PopupController* controller = ManagerTable::PopupController())
        controller->OpenPopUp(Key::Popup::RankingList);
}

} // namespace Korvel::Tumbra
