#pragma once
// Drives the login scene from its first frame to the game scene: the title and advertising, consent,
// the server time, the cloud's start, the start-up events, the minimum-version check, a guest
// sign-in, the user's record loaded or created, the ranking, then "03.InGame". A text line under the
// title says what is happening.
//
// No step waits without end: each try waits a bounded time for its answer and failed tries are
// repeated after growing pauses. When the cloud cannot be started or nobody can be signed in, the
// player plays offline: the device keeps the best score and the day's best run, and the next login
// that gets through sends them. The road is one routine, so a failed user check that starts a new
// sign-in leaves no earlier signed-in step waiting: the game scene opens once.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "boot/LoginRetry.h"
#include "cloud/DataSnapshot.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/task/Task.h"

namespace engine {
class Text;
}

namespace Korvel::Tumbra {
class StorePopup;
class TitleLoadPanel;
} // namespace Korvel::Tumbra

namespace Korvel {

class UIManager_Login : public engine::Component {
    TUMBRA_COMPONENT(UIManager_Login)
public:
    static constexpr const char* TextInitializing = "Initializing app...";
    static constexpr const char* TextLogin = "Login...";
    static constexpr const char* TextLoadingScene = "Loading scene...";
    static constexpr const char* TextOffline = "Playing offline";
    static constexpr const char* TextUpdate = "Please update the game";
    // Real time "Playing offline" stays before the game opens.
    static constexpr float OfflineNoticeSeconds = 1.0f;

    enum class Outcome { Running, InGame, Offline, UpdateRequired };

    UIManager_Login() = default;
    UIManager_Login(const UIManager_Login& o);

    engine::Ref<Tumbra::TitleLoadPanel> titleLoadPanel;
    engine::Ref<engine::Text> progressText;
    engine::Ref<Tumbra::StorePopup> storePopup;
    LoginRetry retry;
    // The app's own version; the build's when empty.
    std::string appVersion;

    void Start() override;
    void RemapReferences(const engine::CloneMap& map) override;

    Outcome GetOutcome() const { return outcome; }
    bool IsCompleteCheckUser() const { return isCompleteCheckUser; }

    // True when the app is older than aosVer: the first unequal part decides, a missing part counts
    // as 0. None when either has a part that is not a whole 32-bit number.
    static std::optional<bool> IsRequiredAppUpdate(const std::string& appVer, const std::string& aosVer);

private:
    using Done = std::function<void(bool ok)>;
    using Begin = std::function<void(Done done)>;

    engine::Task<void> StartUp();
    engine::Task<void> SettleConsent();
    engine::Task<bool> CheckVersion();
    // true once signed in with the user's record loaded and flushed, or created.
    engine::Task<bool> SignInAndCheckUser();
    engine::Task<void> LoadRanking();
    engine::Task<void> PlayOffline(std::string reason);
    void OpenGame();

    // One try: begin, then the first of its answer, failedMeanwhile() turning true, or the time limit.
    engine::Task<bool> TryStep(std::string what, Begin begin, double limitSeconds,
                               std::function<bool()> failedMeanwhile = {});
    // Tries with pauses in between; a server already found unreachable gets one try.
    engine::Task<bool> RetryStep(std::string what, Begin begin, std::function<bool()> failedMeanwhile = {});
    // The pause before a new try, counted down on the progress line.
    engine::Task<void> PauseBefore(int tryNumber, std::string reason);
    int TriesLeftFor() const;

    void CloudReady();
    // Whether an update is required by the "Common" root's JSON.
    bool LoadApplicationVer(const DataSnapshot& snapShot);
    void LoadUserData();
    void CheckFailed();
    void CheckSuccess();
    // Sends what the device kept while offline and the server lacks.
    void SendKeptBestScore();
    void SendKeptDayBest();
    void ShowProgress(const std::string& text);
    std::string AppVersion() const;

    bool isCompleteCheckUser = false;
    bool serverUnreachable = false;
    Outcome outcome = Outcome::Running;
};

} // namespace Korvel
