/*
 * Runs the login as one coroutine, StartUp, which awaits each step in turn and ends by loading the
 * game scene. Services that answer through callbacks are wrapped as Begin functions; TryStep turns
 * one such call into a bool by polling a shared Answer every frame, and RetryStep repeats it with
 * pauses. The steps share serverUnreachable: one that has used up its tries sets it, and later
 * steps get a single try until one succeeds. A required update stops the road at the store prompt,
 * while a failed cloud start or sign-in leads through PlayOffline to the same game scene.
 */
#include "boot/UIManager_Login.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include <nlohmann/json.hpp>

#include "boot/KeyScene.h"
#include "cloud/FirebaseManager_Auth.h"
#include "cloud/GlobalDataManager.h"
#include "cloud/GlobalFirebaseManager.h"
#include "cloud/GlobalTimeManager.h"
#include "cloud/KeyDB.h"
#include "cloud/RankingManager.h"
#include "core/GlobalManagerTable.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/scene/CloneMap.h"
#include "engine/scene/SceneManager.h"
#include "engine/time/Time.h"
#include "engine/ui/Text.h"
#include "flow/DeviceRecord.h"
#include "services/GDPRManager.h"
#include "services/GlobalAdsManager.h"
#include "services/GlobalAnalyticsManager.h"
#include "services/KeyAnalytics.h"
#include "ui/ConsentFormScreen.h"
#include "ui/LoadingPopup.h"
#include "ui/PopupController.h"
#include "ui/StorePopup.h"
#include "ui/TitleLoadPanel.h"

namespace Korvel {

namespace {

// The first answer of a try counts; a late one (after the time limit) is dropped.
struct Answer {
    // Set by whichever comes first: the callback, the time limit or failedMeanwhile. After that,
    // ok no longer changes.
    bool given = false;
    // Stays false without a successful answer, so a try that runs out of time counts as failed.
    bool ok = false;
};

// Begins with one empty part, so the result is never empty. Empty parts are kept for ParsePart to
// refuse: "1..2" gives "1", "" and "2".
std::vector<std::string> SplitVersion(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// Accepts an optional sign followed by digits only. Eleven characters is the length of
// "-2147483648"; the cap keeps the 64-bit sum from overflowing, and the range check at the end
// refuses what still doesn't fit, such as "2147483648". Leading zeros are fine: "007" gives 7.
std::optional<int32_t> ParsePart(const std::string& part) {
    if (part.empty() || part.size() > 11) return std::nullopt;
    size_t i = part[0] == '-' || part[0] == '+' ? 1 : 0;
    // A sign with no digits after it is not a number.
    if (i == part.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < part.size(); ++i) {
        if (part[i] < '0' || part[i] > '9') return std::nullopt;
        value = value * 10 + (part[i] - '0');
    }
    if (part[0] == '-') value = -value;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return static_cast<int32_t>(value);
}

// Searches on each call, because the form is built with the global managers and the login holds no
// reference to it. No form at all counts as not shown.
bool IsConsentFormShown() {
    auto* form = engine::SceneManager::Instance().FindObjectOfType<Tumbra::ConsentFormScreen>();
    return form && form->IsFormShown();
}

} // namespace

// Takes over the references and settings but not the progress: outcome, isCompleteCheckUser and
// serverUnreachable keep their initial values, so a copy begins a login of its own.
UIManager_Login::UIManager_Login(const UIManager_Login& o)
    : engine::Component(o), titleLoadPanel(o.titleLoadPanel), progressText(o.progressText),
      storePopup(o.storePopup), retry(o.retry), appVersion(o.appVersion) {}

// The copy constructor leaves the references on the original's widgets; the map moves them to
// their clones. A new Ref member needs a line here and one in the copy constructor.
void UIManager_Login::RemapReferences(const engine::CloneMap& map) {
    map.Apply(titleLoadPanel);
    map.Apply(progressText);
    map.Apply(storePopup);
}

void UIManager_Login::Start() {
    StartRoutine([this] { return StartUp(); });
}

std::string UIManager_Login::AppVersion() const {
    return appVersion.empty() ? engine::Application::Version() : appVersion;
}

// Without a text line this does nothing, so the login also runs in a scene that has none.
void UIManager_Login::ShowProgress(const std::string& text) {
    if (engine::Text* line = progressText.Get()) line->SetText(text);
}

// Parts compare as numbers, not as text: "1.10" against "1.9" gives false because 10 is more than
// 9. For "1.2" against "1.2.1" the missing third part is 0, and 0 < 1 gives true.
std::optional<bool> UIManager_Login::IsRequiredAppUpdate(const std::string& appVer,
                                                         const std::string& aosVer) {
    // Both are read whole first: a version with a part that is no number says nothing, even where an
    // earlier part would have decided.
    auto parse = [](const std::string& text) -> std::optional<std::vector<int32_t>> {
        std::vector<int32_t> parts;
        for (const std::string& part : SplitVersion(text)) {
            const std::optional<int32_t> value = ParsePart(part);
            if (!value) return std::nullopt;
            parts.push_back(*value);
        }
        return parts;
    };
    const auto app = parse(appVer), published = parse(aosVer);
    if (!app || !published) return std::nullopt;
    const size_t count = std::max(app->size(), published->size());
    for (size_t i = 0; i < count; ++i) {
        const int32_t mine = i < app->size() ? (*app)[i] : 0;
        const int32_t least = i < published->size() ? (*published)[i] : 0;
        if (mine < least) return true;
        if (mine > least) return false;
    }
    // All parts are equal, as with "1.2" and "1.2.0", so the app is new enough.
    return false;
}

// Three early ends: the two offline ones still open the game through PlayOffline, but a required
// update returns without loading any scene. Failures of consent, server time, the "Common" read
// and the ranking don't end the road.
engine::Task<void> UIManager_Login::StartUp() {
    if (Tumbra::TitleLoadPanel* title = titleLoadPanel.Get())
        title->PlayTitleAnimation(Tumbra::TitleLoadPanel::ProgressType::Show);
    // The app is initialising from the first frame on: the line says so while the title comes in.
    ShowProgress(TextInitializing);
    if (GlobalAdsManager* ads = GlobalManagerTable::AdsManager()) ads->StartAdsInit();
    {
        // The boot scene's cover has done its work once the title is under it; it goes once it has
        // finished fading in. No more waiting than that: a returning player wants to play.
        auto covered = engine::WaitSeconds(Tumbra::LoadingPopup::DefaultFadeTime);
        co_await covered;
        if (Tumbra::PopupController* global = GlobalManagerTable::PopupController()) global->ClosePopUp();
        auto frame = engine::NextFrame();
        co_await frame;
    }

    {
        engine::Task<void> consent = SettleConsent();
        co_await consent;
    }

    ShowProgress(TextLogin);
    GlobalTimeManager* time = GlobalManagerTable::TimeManager();
    // Folds the two callbacks into one done(ok), the form TryStep waits on. A missing manager
    // answers false at once, so the try fails without waiting out its time limit.
    const Begin askTime = [time](Done done) {
        if (!time) return done(false);
        time->GetServerTime([done] { done(true); }, [done] { done(false); });
    };
    // The result only decides a warning, but a failure also leaves serverUnreachable set, which
    // shortens the next step. With the default settings and a silent server this step takes 8 + 2
    // + 8 + 4 + 8 = 30 s, and the cloud start then gets one try of 8 s before offline play.
    engine::Task<bool> timed = RetryStep("The server time", askTime);
    if (!co_await timed) engine::Log::Warning("No server time: the device's clock stands in for it");

    GlobalFirebaseManager* cloud = GlobalManagerTable::FirebaseManager();
    const Begin startCloud = [cloud](Done done) {
        if (!cloud) return done(false);
        cloud->Init([done] { done(true); }, [done] { done(false); });
    };
    engine::Task<bool> started = RetryStep("The cloud start", startCloud);
    if (!co_await started) {
        engine::Task<void> offline = PlayOffline("the cloud did not start");
        co_await offline;
        co_return;
    }
    // Comes after the successful start and outside its retries, so the start events go out once
    // per login.
    CloudReady();

    // Shared with the callback, so an answer that comes after the time limit still has a valid
    // place to write to. It is filled before done(true), which is why a successful read may be
    // dereferenced below.
    auto common = std::make_shared<std::optional<DataSnapshot>>();
    // The pointer needs no null check here: a missing manager would have failed the cloud start
    // above.
    const Begin readCommon = [cloud, common](Done done) {
        cloud->LoadData(
            std::string(Key::DB::CommonDB), "",
            [common, done](const DataSnapshot& snapshot) {
                *common = snapshot;
                done(true);
            },
            nullptr, [done] { done(false); });
    };
    engine::Task<bool> read = RetryStep("The Common read", readCommon);
    const bool readOk = co_await read;
    if (!readOk)
        engine::Log::Warning("The version check is skipped: \"Common\" could not be read");
    else if (LoadApplicationVer(**common))
        co_return;

    // Without a "Common" node the road goes straight to the check-failed step.
    if (readOk && !(*common)->Exists)
        CheckFailed();
    else
        LoadUserData();
    // Both branches above only log and then arrive here; the sign-in, the user check and the
    // user's record are all handled in this one call.
    engine::Task<bool> signedIn = SignInAndCheckUser();
    if (!co_await signedIn) {
        engine::Task<void> offline = PlayOffline("nobody could be signed in");
        co_await offline;
        co_return;
    }
    engine::Task<void> ranking = LoadRanking();
    co_await ranking;
    OpenGame();
}

// Asks the consent service and polls it once per frame. With the default settings, a service that
// stays silent and shows no form costs 3 + 2 + 3 + 4 + 3 = 15 s over three tries, after which the
// login goes on unsettled.
engine::Task<void> UIManager_Login::SettleConsent() {
    GDPRManager* gdpr = GlobalManagerTable::GDPRManager();
    if (!gdpr) co_return;
    for (int tryNumber = 1; tryNumber <= retry.maxTries; ++tryNumber) {
        if (tryNumber > 1) {
            engine::Task<void> pause = PauseBefore(tryNumber, "Consent is not settled");
            co_await pause;
        }
        gdpr->UpdateConsentInfo();
        double quietSince = engine::Time::realtimeSinceStartup();
        // Counted from the start of the try, not from the form's appearance: with 60 s and a form
        // that comes up after 2 s, the login moves on 58 s later.
        const double formDeadline = quietSince + retry.consentFormSeconds;
        while (!gdpr->IsEndGDPR()) {
            const double now = engine::Time::realtimeSinceStartup();
            // A person reading the form is not a silent service: only the longer limit applies.
            if (IsConsentFormShown()) {
                // Moved forward on each frame the form is up, so that once it closes the service
                // again has the full consentAnswerSeconds to report the result.
                quietSince = now;
                if (now >= formDeadline) {
                    engine::Log::Warning("Consent: the form stays up; the login goes on meanwhile");
                    // Returns instead of trying again, so consent isn't requested anew under a
                    // form the player is still reading.
                    co_return;
                }
            } else if (now - quietSince >= retry.consentAnswerSeconds) {
                break;
            }
            auto frame = engine::NextFrame();
            co_await frame;
        }
        // The loop above ends either because consent is settled or because the service stayed
        // silent; only silence leads to another try.
        if (gdpr->IsEndGDPR()) co_return;
        engine::Log::Warning("Consent: no answer (try " + std::to_string(tryNumber) + " of " +
                             std::to_string(retry.maxTries) + ")");
    }
    engine::Log::Warning("Consent is not settled: advertising waits for it; the login goes on");
}

// Even an unreachable server gets one try, which is how a recovery is noticed: a success clears
// the flag, and the steps after it have all their tries again.
int UIManager_Login::TriesLeftFor() const {
    return serverUnreachable ? 1 : retry.maxTries;
}

// Giving up does not cancel what begin started. The work may still finish later, with its side
// effects, while the next try starts it anew; only its answer is ignored. The Answer is shared
// with the callback so that it stays valid for as long as such a late call may come.
engine::Task<bool> UIManager_Login::TryStep(std::string what, Begin begin, double limitSeconds,
                                            std::function<bool()> failedMeanwhile) {
    auto answer = std::make_shared<Answer>();
    // An answer given before begin returns is fine: the loop below is then skipped and no frame is
    // spent waiting.
    begin([answer](bool ok) {
        if (answer->given) return;
        answer->given = true;
        answer->ok = ok;
    });
    const double deadline = engine::Time::realtimeSinceStartup() + limitSeconds;
    while (!answer->given) {
        if (failedMeanwhile && failedMeanwhile()) {
            // Closes the answer, so that a late callback can't change the result of a try that is
            // already over.
            answer->given = true;
            break;
        }
        if (engine::Time::realtimeSinceStartup() >= deadline) {
            answer->given = true;
            engine::Log::Warning(what + ": no answer within " + std::to_string(std::lround(limitSeconds)) +
                                 " s");
            break;
        }
        auto frame = engine::NextFrame();
        co_await frame;
    }
    co_return answer->ok;
}

engine::Task<void> UIManager_Login::PauseBefore(int tryNumber, std::string reason) {
    double left = retry.DelayBefore(tryNumber);
    while (left > 0) {
        // Rounded up, so the line never says 0 s while there is still time to wait.
        const double shown = std::ceil(left);
        ShowProgress(reason + " \xE2\x80\x94 retrying in " + std::to_string(static_cast<int>(shown)) + " s");
        // Waits only until the shown number changes, taking any fraction first. With 2.5 s left
        // the line says 3 and the wait is 2.5 - 2 = 0.5 s; the numbers 2 and 1 then last a full
        // second each.
        const double step = left - (shown - 1);
        auto wait = engine::WaitRealSeconds(step);
        co_await wait;
        left -= step;
    }
    // Replaces the last countdown text, which would otherwise stay up during the new try.
    ShowProgress(TextLogin);
}

// Calls begin once per try, so it has to be repeatable and must reset any state it shares with its
// callbacks.
engine::Task<bool> UIManager_Login::RetryStep(std::string what, Begin begin,
                                              std::function<bool()> failedMeanwhile) {
    // Read once, before the loop: the flag set at the end shortens later steps, not this one.
    const int tries = TriesLeftFor();
    for (int tryNumber = 1; tryNumber <= tries; ++tryNumber) {
        if (tryNumber > 1) {
            engine::Task<void> pause = PauseBefore(tryNumber, "Can't reach the server");
            co_await pause;
        }
        engine::Task<bool> answered = TryStep(what, begin, retry.answerSeconds, failedMeanwhile);
        if (co_await answered) {
            serverUnreachable = false;
            co_return true;
        }
        engine::Log::Warning(what + " failed (try " + std::to_string(tryNumber) + " of " +
                             std::to_string(tries) + ")");
    }
    serverUnreachable = true;
    co_return false;
}

void UIManager_Login::CloudReady() {
    GlobalAnalyticsManager* analytics = GlobalManagerTable::AnalyticsManager();
    if (!analytics) return;
    analytics->CompleteFirebaseInit();
    analytics->SendEvent(Key::Analytics::Event::StartApp);
    analytics->SendEventParam(Key::Analytics::Event::StartGame, nullptr);
}

// Returns true only when an update is required. A missing node, broken JSON, an absent or non-text
// aosVer and a version that isn't made of numbers all return false, so a bad entry on the server
// doesn't keep players out of the game.
bool UIManager_Login::LoadApplicationVer(const DataSnapshot& snapShot) {
    if (!snapShot.Exists) {
        engine::Log::Info("No \"Common\" node: the version check is skipped");
        return false;
    }
    // The last argument turns exceptions off: broken text gives a discarded value, which is not an
    // object and is caught by the check below.
    const nlohmann::json root = nlohmann::json::parse(snapShot.RawJson, nullptr, false);
    const auto member = root.is_object() ? root.find("aosVer") : root.end();
    // The object test comes first, so member is looked at only when it came from a real object.
    if (!root.is_object() || member == root.end() || !member->is_string()) {
        engine::Log::Info("\"Common\" has no aosVer text: no update is required");
        return false;
    }
    const std::string aosVer = member->get<std::string>();
    const std::optional<bool> required = IsRequiredAppUpdate(AppVersion(), aosVer);
    if (!required) {
        engine::Log::Info("aosVer \"" + aosVer +
                          "\" is not a version of whole numbers: no update is required");
        return false;
    }
    if (*required) {
        engine::Log::Info("Required update!");
        // StartUp stops on the true returned below, so the login stays on this text and the store
        // prompt, and the outcome is final.
        outcome = Outcome::UpdateRequired;
        ShowProgress(TextUpdate);
        if (Tumbra::StorePopup* popup = storePopup.Get()) popup->OpenPopUp();
        return true;
    }
    std::string joined;
    for (const std::string& part : SplitVersion(aosVer))
        joined += (joined.empty() ? "" : ".") + part;
    engine::Log::Info("Completed setting - app ver");
    engine::Log::Info("now ver = " + AppVersion() + ", update ver = " + joined);
    return false;
}

// Loads nothing itself: it only decides whether a line is logged. The record is read later, in
// SignInAndCheckUser.
void UIManager_Login::LoadUserData() {
    GlobalFirebaseManager* cloud = GlobalManagerTable::FirebaseManager();
    FirebaseManager_Auth* auth = cloud ? cloud->Auth() : nullptr;
    // The road below always starts with a guest sign-in; only a first start logs the check first.
    if (!auth || auth->GetSignedInType() != SignInType::Guest) engine::Log::Info("CheckFailed");
}

void UIManager_Login::CheckFailed() {
    engine::Log::Info("CheckFailed");
}

void UIManager_Login::CheckSuccess() {
    engine::Log::Info("CheckSuccess");
}

// One try covers the whole chain of guest sign-in, user check and record. A failure anywhere goes
// back to a new sign-in after a pause, so no stage builds on an earlier try's result. Each of the
// three stages has its own time limit, so with the default 8 s a single try can last up to 24 s.
engine::Task<bool> UIManager_Login::SignInAndCheckUser() {
    GlobalFirebaseManager* cloud = GlobalManagerTable::FirebaseManager();
    GlobalDataManager* data = GlobalManagerTable::DataManager();
    FirebaseManager_Auth* auth = cloud ? cloud->Auth() : nullptr;
    // Nothing here can be repeated without these managers, so this fails at once, with no tries or
    // pauses.
    if (!auth || !data) co_return false;
    const int tries = TriesLeftFor();
    for (int tryNumber = 1; tryNumber <= tries; ++tryNumber) {
        if (tryNumber > 1) {
            CheckFailed();
            engine::Task<void> pause = PauseBefore(tryNumber, "Can't reach the server");
            co_await pause;
        }
        // Guest login.
        ShowProgress(TextLogin);
        const Begin signIn = [auth](Done done) {
            auth->SignInGuestAsync([done] { done(true); }, [done] { done(false); });
        };
        const std::string ofTries =
            " failed (try " + std::to_string(tryNumber) + " of " + std::to_string(tries) + ")";
        engine::Task<bool> signedIn = TryStep("The guest sign-in", signIn, retry.answerSeconds);
        if (!co_await signedIn) {
            engine::Log::Warning("The guest sign-in" + ofTries);
            continue;
        }

        // Signed in: the user check.
        engine::Log::Info("SuccessSigin");
        const std::optional<std::string> uid = auth->GetCurrentUserId();
        // A sign-in that leaves no user id counts as a failed try.
        if (!uid) continue;
        // New for each try, so a late snapshot from an earlier one can't overwrite the record this
        // try works with.
        auto record = std::make_shared<std::optional<DataSnapshot>>();
        const Begin checkUser = [this, cloud, uid, record](Done done) {
            cloud->CheckExistUser(
                *uid,
                [record, done](const DataSnapshot& snapshot) {
                    *record = snapshot;
                    done(true);
                },
                [this] { CheckSuccess(); }, [done] { done(false); });
        };
        engine::Task<bool> checked = TryStep("The user check", checkUser, retry.answerSeconds);
        if (!co_await checked) {
            engine::Log::Warning("The user check" + ofTries);
            continue;
        }

        // The record: loaded and flushed, or created.
        UserData& user = data->GetUserData();
        // The check also succeeds for a user without a record; Exists is what separates loading
        // from creating.
        const bool exists = (*record)->Exists;
        const Begin storeRecord = [this, &user, exists, record, uid](Done done) {
            if (exists) {
                // The order matters: the kept best score is compared with the loaded one, so the
                // record must be loaded first, and the flush must come last to carry a score
                // queued in between.
                user.LoadUser(nlohmann::json::parse((*record)->RawJson, nullptr, false));
                SendKeptBestScore();
                user.UpdateAllUserData([done] { done(true); }, [done] { done(false); });
                ShowProgress(TextLoadingScene);
            } else {
                user.NewUser(
                    *uid,
                    [this, done] {
                        CheckSuccess();
                        done(true);
                    },
                    [done] { done(false); });
            }
        };
        const std::string what = exists ? "The user record's flush" : "The new user's record";
        engine::Task<bool> stored = TryStep(what, storeRecord, retry.answerSeconds);
        if (!co_await stored) {
            engine::Log::Warning(what + ofTries);
            continue;
        }
        // Reached only after the record was flushed or created, so IsCompleteCheckUser never
        // reports a user whose record failed to store.
        isCompleteCheckUser = true;
        serverUnreachable = false;
        // A new user's record starts at 0; what the device kept goes after it.
        if (!exists) {
            SendKeptBestScore();
            // For an existing user the flush above already carried the kept score. A new user has
            // no flush to follow, so whatever was queued is written here, and an empty batch is
            // left alone. The login doesn't wait for this write.
            if (GlobalFirebaseManager* manager = GlobalManagerTable::FirebaseManager())
                if (!manager->PendingBatch().empty()) manager->SaveDataAtOnce();
        }
        co_return true;
    }
    CheckFailed();
    serverUnreachable = true;
    co_return false;
}

// Needs the user's state to be loaded or newly created, because it compares against the best score
// held there.
void UIManager_Login::SendKeptBestScore() {
    GlobalDataManager* data = GlobalManagerTable::DataManager();
    if (!data) return;
    UserStateData& state = data->GetUserData().State();
    const int32_t kept = Tumbra::DeviceRecord::BestScore();
    // An equal score needs no sending either. With 120 kept and 150 on the record, the device's
    // score is just marked as sent; with 180 kept, it is queued below and marked from the update's
    // callback instead.
    if (kept <= state.BestScore()) {
        Tumbra::DeviceRecord::MarkBestScoreSent();
        return;
    }
    engine::Log::Info("The best score kept on the device (" + std::to_string(kept) + ") goes to the server");
    // Queued only: the flush that follows writes it with the rest.
    state.UpdateBestScore(
        kept, [] { Tumbra::DeviceRecord::MarkBestScoreSent(); }, false);
}

engine::Task<void> UIManager_Login::LoadRanking() {
    RankingManager* ranking = GlobalManagerTable::RankingManager();
    if (!ranking) co_return;
    // Tells the two ways a load can stop apart: the manager is no longer loading after a success
    // as well as after a failure.
    auto loaded = std::make_shared<bool>(false);
    const Begin load = [ranking, loaded](Done done) {
        *loaded = false;
        // The manager must already be loading when this call returns, because TryStep asks failed
        // right away and would otherwise take the load for a failed one.
        ranking->LoadDataBase([loaded, done] {
            *loaded = true;
            done(true);
        });
    };
    // A failed load runs no callback; it only stops loading.
    const std::function<bool()> failed = [ranking, loaded] {
        return !*loaded && !ranking->IsLoadingDataBase();
    };
    engine::Task<bool> ok = RetryStep("The ranking load", load, failed);
    if (!co_await ok) {
        engine::Log::Warning("The ranking could not be loaded; the game opens without it");
        co_return;
    }
    // Reached only after a successful load; when the ranking fails, the kept runs are not
    // submitted in this login.
    SendKeptDayBest();
}

void UIManager_Login::SendKeptDayBest() {
    // The day's best runs kept while offline go as records for the verifier, never as bare scores.
    if (RankingManager* ranking = GlobalManagerTable::RankingManager()) ranking->SubmitKeptRuns();
}

engine::Task<void> UIManager_Login::PlayOffline(std::string reason) {
    engine::Log::Warning("Playing offline: " + reason);
    // Set before OpenGame, which changes the outcome only from Running, so an offline start stays
    // recorded as Offline.
    outcome = Outcome::Offline;
    ShowProgress(TextOffline);
    auto notice = engine::WaitRealSeconds(OfflineNoticeSeconds);
    co_await notice;
    OpenGame();
}

// Shared end of the online and the offline road. Loading by name needs the scene to be registered
// under the same key, as RegisterBootScenes does.
void UIManager_Login::OpenGame() {
    if (outcome == Outcome::Running) outcome = Outcome::InGame;
    engine::SceneManager::Instance().LoadScene(Key::Scene::InGame);
}

} // namespace Korvel
