#pragma once
// Signs the player in over the sign-in service's REST protocol and remembers on the device how the
// player last signed in. Every outcome reaches the caller through the main-thread queue. The ID token
// it holds goes with every database request and is refreshed before it runs out.
#include <atomic>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cloud/AuthSession.h"
#include "cloud/CloudAppOptions.h"
#include "cloud/Credential.h"
#include "cloud/FirebaseManager.h"
#include "cloud/SignInType.h"

namespace Korvel {

class FirebaseManager_Auth : public FirebaseManager {
public:
    static constexpr const char* KeySignedInType = "SignedInType";
    static constexpr const char* KeyIsAuthed = "isAuthed";
    // A token with less left than this is refreshed before it is sent.
    static constexpr double TokenRefreshMarginSeconds = 300;

    using CallBack = std::function<void()>;
    // ok is false when no valid token could be had; token is empty when nobody is signed in.
    using TokenCallBack = std::function<void(bool ok, const std::string& token)>;

    void SetOptions(CloudAppOptions options);
    // Takes the service again: the user kept from the last run is signed in once more.
    void Init() override;

    bool HasCurrentUser() const;
    std::optional<std::string> GetCurrentUserId() const;
    std::optional<std::string> GetUserDisplayName() const;
    SignInType GetSignedInType() const;
    SignInType SignedInType() const { return GetSignedInType(); }
    bool IsAuthed() const;
    bool IsSignInProgressing() const { return isSignInProgressing.load(); }
    bool IsSignInSuccess() const { return isSignInSuccess.load(); }

    void SignInGuestAsync(CallBack successCallBack, CallBack failedCallBack);
    void SignInCredentialAsync(const std::optional<Credential>& credential, Korvel::SignInType type,
                               CallBack successCallBack, CallBack failedCallBack);
    void SignFacebookAsync(const std::string& tokenString, CallBack successCallBack, CallBack failedCallBack);
    void SignGooglePlayAsync(const std::string& tokenString, CallBack successCallBack,
                             CallBack failedCallBack);
    // This platform has no Game Center: the request fails.
    void SignGameCenterAsync(CallBack successCallBack, CallBack failedCallBack);
    void SignInTestEmailAndPasswordAsync(CallBack successCallBack, CallBack failedCallBack);
    void GoogleSignInWithCredentialAsync(const std::string& idToken, CallBack successCallback,
                                         CallBack failedCallback);
    void AppleSignInWithCredentialAsync(const std::optional<Credential>& credential, CallBack successCallback,
                                        CallBack failedCallback);
    void LinkCredentialAsync(const std::optional<Credential>& credential, Korvel::SignInType type,
                             CallBack successCallBack, CallBack failedCallBack);
    void LinkFacebookAsync(const std::string& tokenString, CallBack successCallBack, CallBack failedCallBack);
    void LinkCredentialAsyncByApple(const std::optional<Credential>& credential);
    bool AutoSignIn(const std::optional<Credential>& credential, CallBack onSuccess, CallBack onFailed);
    void SignOut();

    // The current ID token, refreshed first when it is about to run out or when forceRefresh
    // (the server refused it). Concurrent callers share one refresh.
    void WithIdToken(bool forceRefresh, TokenCallBack callBack);

    // Where the signed-in user is kept between runs; the user data folder unless set before Init.
    std::filesystem::path sessionFile;

private:
    enum class Outcome { Canceled, Faulted, Completed };
    struct Answer {
        Outcome outcome = Outcome::Faulted;
        std::string message;
        int errorCode = 0;
        long status = 0;
        AuthUser user;
    };
    using AnswerCallBack = std::function<void(const Answer&)>;

    void Post(const std::string& url, std::string body, const std::string& contentType, bool tokenAnswer,
              AnswerCallBack done);
    void PostSignIn(const std::string& route, nlohmann::json body, AnswerCallBack done);
    void RefreshUser(const AuthUser& user, AnswerCallBack done);
    void SignUpGuest(AnswerCallBack done);
    void SignInWithIdp(const Credential& credential, bool link, AnswerCallBack done);
    // The guarded roads: the progress flag, the log lines, the callbacks.
    void Guarded(const std::function<void(AnswerCallBack)>& start, Korvel::SignInType type, CallBack success,
                 CallBack failed);
    void LogFailure(const Answer& answer, CallBack failed);
    void HandleSuccess(const AuthUser& user, Korvel::SignInType type, CallBack successCallBack);
    // Keeps the sign-in for the next start; a failure to keep it is a warning, play goes on.
    void KeepSession(const AuthUser& user);
    void FinishRefresh(bool ok);
    // The signed-in user and the kept session go; the next sign-in starts anew.
    void Forget();

    CloudAppOptions options_;
    bool hasAuth_ = false;
    std::optional<AuthUser> user_;
    std::atomic<bool> isSignInSuccess{false};
    std::atomic<bool> isSignInProgressing{false};
    bool refreshing_ = false;
    std::vector<TokenCallBack> tokenWaiters_;
};

} // namespace Korvel
