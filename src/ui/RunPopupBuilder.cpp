#include "ui/RunPopupBuilder.h"

#include <tuple>

#include "cloud/FirebaseManager_Auth.h"
#include "cloud/GlobalDataManager.h"
#include "cloud/GlobalFirebaseManager.h"
#include "cloud/GlobalTimeManager.h"
#include "cloud/RankingManager.h"
#include "core/GlobalManagerTable.h"
#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "look/Style.h"
#include "services/EventParam.h"
#include "services/GlobalAnalyticsManager.h"
#include "ui/ContinueButton.h"
#include "ui/GameButton.h"
#include "ui/KeyPopup.h"
#include "ui/RankingListBuilder.h"
#include "ui/RankingPanel.h"
#include "ui/RunControls.h"
#include "ui/ToastMessage.h"
#include "ui/UIBuilder.h"

namespace Korvel::Tumbra {

namespace UB = UIBuilder;

namespace {

// Hangs from the parent's top centre, so y goes negative to move down. Raycasts are off so that
// the text does not take a tap meant for the graphic behind it.
engine::Text& Label(const std::string& name, engine::Transform& parent, engine::Vec2 size, float y,
                    const std::string& text, const std::string& role, const std::string& colour) {
    engine::RectTransform& rt = UB::CreateRect(name, parent, {0.5f, 1}, size, {0, y});
    engine::Text& label = UB::AddText(rt, text, role, colour);
    label.raycastTarget = false;
    return label;
}

// The continue offer: its label, the continues left, the advertisement it costs and the bar of the
// time left along its foot.
ContinueButton& BuildContinueButton(engine::Transform& window, engine::Vec2 size, float y) {
    const Style& style = Style::Get();
    engine::RectTransform& holder = UB::CreateRect("ContinueButton", window, {0.5f, 0}, size, {0, y});
    engine::RectTransform& face =
        UB::CreateRect("ContinueButtonFace", holder.transform(), {0.5f, 0.5f}, size);
    engine::Image& image = UB::AddImage(face, "accent");
    image.shape = engine::ImageShape::RoundedRectangle;
    image.cornerRadius = style.radius("button");
    image.gradient = engine::GradientDirection::Vertical;
    image.gradientColor = style.color("accentDark");
    image.shadow = style.shadow("button");
    auto& button = face.gameObject().AddComponent<ContinueButton>();
    button.SetTargetGraphic(&image);
    AddPressFeedback(button);

    engine::RectTransform& labelRect =
        UB::CreateRect("Label", face.transform(), {0.5f, 0.5f}, {460, 72}, {-70, 34});
    engine::Text& label = UB::AddText(labelRect, "CONTINUE", "button", "textOnColor");
    label.raycastTarget = false;
    engine::RectTransform& countRect =
        UB::CreateRect("Count", face.transform(), {1, 0.5f}, {150, 72}, {-100, 34});
    engine::Text& count = UB::AddText(countRect, "x3", "button", "textOnColor");
    count.raycastTarget = false;
    button.continueCountText = &count;
    // A tap plays an advertisement before the run goes on: the button says so before it is pressed.
    engine::RectTransform& adRect =
        UB::CreateRect("AdNotice", face.transform(), {0.5f, 0.5f}, {600, 48}, {0, -26});
    engine::Text& adNotice = UB::AddText(adRect, "watch an ad", "body", "textOnColor");
    adNotice.raycastTarget = false;

    // Shrinks towards its left end as the time runs out.
    const float barWidth = size.x - 90;
    engine::RectTransform& bar = UB::CreateRect("Bar", face.transform(), {0, 0}, {barWidth, 14}, {45, 26});
    bar.pivot = {0, 0.5f};
    engine::Image& barImage = UB::AddImage(bar, "textOnColor");
    barImage.shape = engine::ImageShape::RoundedRectangle;
    barImage.cornerRadius = 7;
    barImage.SetOpacity(0.55f);
    barImage.raycastTarget = false;
    button.prograssBar = &bar.gameObject();
    return button;
}

// A quiet button: ink on the panel's edge colour.
engine::Button& BuildPlainButton(const std::string& name, engine::Transform& window, const std::string& text,
                                 engine::Vec2 size, float y, engine::Text** labelOut) {
    engine::RectTransform& holder = UB::CreateRect(name, window, {0.5f, 0}, size, {0, y});
    engine::RectTransform& face = UB::CreateRect(name + "Face", holder.transform(), {0.5f, 0.5f}, size);
    engine::Image& image = UB::AddImage(face, "panelEdge");
    image.shape = engine::ImageShape::RoundedRectangle;
    image.cornerRadius = Style::Get().radius("button");
    auto& button = face.gameObject().AddComponent<engine::Button>();
    button.SetTargetGraphic(&image);
    AddPressFeedback(button);
    engine::Text& label = UB::AddText(UB::CreateStretched("Label", face.transform()), text, "button", "ink");
    label.raycastTarget = false;
    if (labelOut) *labelOut = &label;
    return button;
}

// The day's place: a caption and the place on the left, the gauge growing upwards on the right
// between its two ends, "1st" and "last". The whole box is a button that opens today's top ten.
RankingPanel& BuildRankingBoard(engine::Transform& window, float y, engine::Button** listButton) {
    const Style& style = Style::Get();
    engine::RectTransform& board = UB::CreateRect("RankingBoard", window, {0.5f, 1}, {700, 240}, {0, y});
    engine::Image& chip = UB::AddImage(board, "panelEdge");
    chip.shape = engine::ImageShape::RoundedRectangle;
    chip.cornerRadius = style.radius("chip");
    auto& button = board.gameObject().AddComponent<engine::Button>();
    button.SetTargetGraphic(&chip);
    AddPressFeedback(button);
    *listButton = &button;
    auto& panel = board.gameObject().AddComponent<RankingPanel>();
    Label("Caption", board.transform(), {420, 56}, -40, "TODAY'S RANK ›", "body", "inkSoft")
        .rectTransform()
        ->anchoredPosition = {-110, -40};
    // "12th of 143 today" and "not on today's board" take two lines beside the gauge.
    engine::Text& rank =
        Label("Rank", board.transform(), {500, 160}, -150, "not on today's board", "heading", "ink");
    rank.rectTransform()->anchoredPosition = {-90, -150};
    rank.wrap = true;
    panel.rankText = &rank;
    engine::RectTransform& back = UB::CreateRect("GaugeBack", board.transform(), {1, 0}, {70, panel.maxSize},
                                                 {-125, 11 + panel.maxSize / 2});
    for (auto [name, text, at] :
         {std::tuple{"GaugeTop", "1st", panel.maxSize - 20.0f}, std::tuple{"GaugeBottom", "last", 20.0f}}) {
        engine::RectTransform& end = UB::CreateRect(name, back.transform(), {1, 0}, {90, 48}, {55, at});
        engine::Text& endText = UB::AddText(end, text, "caption", "inkSoft");
        endText.alignment = engine::TextAnchor::MiddleLeft;
        endText.raycastTarget = false;
    }
    engine::Image& backImage = UB::AddImage(back, "gaugeBack");
    backImage.shape = engine::ImageShape::RoundedRectangle;
    backImage.cornerRadius = 20;
    backImage.raycastTarget = false;
    engine::RectTransform& gauge = UB::CreateRect("Gauge", back.transform(), {0.5f, 0}, {70, 0}, {0, 0});
    gauge.pivot = {0.5f, 0};
    engine::Image& fill = UB::AddImage(gauge, "gaugeFill");
    fill.shape = engine::ImageShape::RoundedRectangle;
    fill.cornerRadius = 20;
    fill.raycastTarget = false;
    panel.rankGaugeTrm = &gauge;
    return panel;
}

// The result's services: the server clock, the signed-in user, the user record, the day's ranking
// and the analytics, each found when asked (they live with the app, the popup with the scene).
void LinkResultToTheCloud(ResultPopup& popup, RankingPanel& board) {
    popup.nowTime = [] {
        if (const GlobalTimeManager* time = GlobalManagerTable::TimeManager())
            return std::chrono::time_point_cast<std::chrono::system_clock::duration>(time->NowTime());
        return std::chrono::system_clock::now();
    };
    popup.userId = SignedInUserId;
    popup.storedBestScore = [] {
        // The game flow's record also counts the best kept on the device while offline.
        if (const RunControls* flow = RunControls::Find())
            if (std::optional<int32_t> best = flow->RecordedBestScore()) return *best;
        GlobalDataManager* data = GlobalManagerTable::DataManager();
        return data ? data->GetUserData().State().BestScore() : 0;
    };
    popup.sendIngameEnd = [](const IngameEndEvent& e) {
        if (GlobalAnalyticsManager* analytics = GlobalManagerTable::AnalyticsManager())
            analytics->SendEventParam(
                IngameEndEvent::Name,
                std::vector<EventParam>{EventParam("uid", e.uid), EventParam("utc", e.utc.c_str()),
                                        EventParam("score", e.score), EventParam("bestScore", e.bestScore)});
    };
    board.todaysBoard = TodaysBoardNow;
}

} // namespace

// A missing manager, a missing auth part and nobody signed in all come back as none, so callers
// need a single check.
std::optional<std::string> SignedInUserId() {
    GlobalFirebaseManager* firebase = GlobalManagerTable::FirebaseManager();
    FirebaseManager_Auth* auth = firebase ? firebase->Auth() : nullptr;
    return auth ? auth->GetCurrentUserId() : std::nullopt;
}

TitlePopup& AddTitlePopup(engine::Transform& holder) {
    engine::RectTransform& root = UB::CreateStretched(Key::Popup::Title, holder);
    engine::RectTransform& content = UB::CreateStretched("Content", root.transform());
    auto& group = content.gameObject().AddComponent<engine::CanvasGroup>();
    group.alpha = 0;
    auto& popup = root.gameObject().AddComponent<TitlePopup>();
    popup.popUpCanvasGroup = &group;
    // The play button in the thumb's reach, the top ten and the settings on either side of it.
    popup.playButton = &BuildGameButton("PlayButton", content.transform(), "PLAY", "primary", {560, 190},
                                        {0, 360}, {0.5f, 0});
    popup.settingButton = &BuildIconButton("SettingButton", content.transform(), "gear", "secondary", 160,
                                           {405, 360}, {0.5f, 0});
    popup.rankingButton = &BuildIconButton("RankingButton", content.transform(), "podium", "secondary", 160,
                                           {-405, 360}, {0.5f, 0});
    return popup;
}

ResultPopup& AddResultPopup(engine::Transform& holder, const std::string& shareURL, ToastMessage* toast) {
    engine::RectTransform& root = UB::CreateStretched(Key::Popup::Result, holder);
    root.gameObject().AddComponent<engine::CanvasGroup>().alpha = 0;
    UB::AddImage(UB::CreateStretched("Dim", root.transform()), "dim");

    // Tall enough for 24 px and more between the rank box and the buttons below it.
    constexpr engine::Vec2 kWindow{900, 1320};
    engine::Image& window = UB::CreatePanel("Window", root.transform(), kWindow, {0, 20});
    engine::Transform& w = window.transform();

    UB::CreateRibbon(w, "RESULT");

    auto& popup = root.gameObject().AddComponent<ResultPopup>();
    popup.shareURL = shareURL;
    popup.scoreDescriptionText = &Label("ScoreCaption", w, {700, 70}, -160, "SCORE", "body", "inkSoft");
    popup.newRecordText = &Label("NewRecord", w, {700, 80}, -160, "NEW RECORD!", "heading", "primary");
    popup.scoreText = &Label("Score", w, {700, 170}, -270, "0", "display", "ink");
    Label("BestCaption", w, {700, 56}, -385, "BEST", "body", "inkSoft");
    popup.bestScoreText = &Label("Best", w, {700, 90}, -460, "0", "heading", "ink");
    popup.utcTimeText = &Label("Time", w, {800, 56}, -560, "", "body", "inkSoft");
    engine::Button* listButton = nullptr;
    popup.rankingBoard = &BuildRankingBoard(w, -722, &listButton);
    popup.rankingListButton = listButton;
    LinkResultToTheCloud(popup, *popup.rankingBoard);
    popup.toastMessage = toast;

    // Two places for two pairs: the offer (continue, no thanks) gives way to the final choice (home,
    // share); the animation states switch the pairs.
    popup.continueButton = &BuildContinueButton(w, {700, 170}, 330);
    engine::Text* noThanks = nullptr;
    popup.noThanksButton = &BuildPlainButton("NoThanksButton", w, "No thanks", {480, 140}, 130, &noThanks);
    popup.noTanksText = noThanks;
    popup.homeButton =
        &BuildGameButton("HomeButton", w, "HOME", "secondary", {700, 170}, {0, 330}, {0.5f, 0});
    popup.shareButton =
        &BuildGameButton("ShareButton", w, "SHARE", "primary", {480, 140}, {0, 130}, {0.5f, 0});

    root.gameObject().AddComponent<engine::Animator>("anim/ResultPopup");
    return popup;
}

} // namespace Korvel::Tumbra
