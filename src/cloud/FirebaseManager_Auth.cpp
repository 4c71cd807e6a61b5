#include "cloud/FirebaseManager_Auth.h"

#include "engine/log/Log.h"
#include "engine/net/HttpUrl.h"
#include "engine/prefs/Preferences.h"
#include "engine/time/Time.h"
#include "util/Utils.h"

namespace Korvel {

namespace {

using nlohmann::json;
using Category = Utils::LogCategory;

// A missing field and one of another type both come back empty, which lets Post detect an
// incomplete sign-in with one test.
std::string Text(const json& body, const char* name) {
    auto it = body.find(name);
    return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The lifetime may arrive as a number or as text: 3600 and "3600" both give 3600. Anything
// unreadable gives 0, so the token counts as expiring the moment it arrives.
double Seconds(const json& body, const char* name) {
    auto it = body.find(name);
    if (it == body.end()) return 0;
    if (it->is_number()) return it->get<double>();
    if (it->is_string()) {
        try {
            return std::stod(it->get<std::string>());
        } catch (const std::exception&) {
        }
    }
    return 0;
}

// The secure-token service's refusals that no later try can change: the kept session is over. Its
// message may carry a detail after the code ("USER_DISABLED : ...").
bool EndsTheSession(long status, const std::string& message) {
    if (status < 400 || status >= 500) return false;
    const std::string code = message.substr(0, message.find_first_of(" :"));
    return code == "INVALID_REFRESH_TOKEN" || code == "TOKEN_EXPIRED" || code == "USER_NOT_FOUND" ||
           code == "USER_DISABLED";
}

} // namespace

void FirebaseManager_Auth::SetOptions(CloudAppOptions options) {
    options_ = std::move(options);
    timeoutSeconds = options_.requestTimeoutSeconds;
}

void FirebaseManager_Auth::Init() {
    hasAuth_ = true;
    isUseable = true;
    isSignInSuccess = false;
    isSignInProgressing = false;
    if (sessionFile.empty()) sessionFile = AuthSession::DefaultFile();
    common::Result<AuthUser> kept = AuthSession::Load(sessionFile);
    user_.reset();
    if (kept)
        user_ = std::move(*kept);
    else if (kept.Error().code != AuthSession::kNoSession)
        engine::Log::Warning(kept.Error().message);
}

void FirebaseManager_Auth::KeepSession(const AuthUser& user) {
    if (common::Status saved = AuthSession::Save(sessionFile, user); !saved)
        engine::Log::Warning(saved.Error().message);
}

bool FirebaseManager_Auth::HasCurrentUser() const {
    return hasAuth_ && user_.has_value();
}

std::optional<std::string> FirebaseManager_Auth::GetCurrentUserId() const {
    if (!HasCurrentUser()) return std::nullopt;
    return user_->uid;
}

std::optional<std::string> FirebaseManager_Auth::GetUserDisplayName() const {
    if (!HasCurrentUser() || user_->displayName.empty()) return std::nullopt;
    return user_->displayName;
}

SignInType FirebaseManager_Auth::GetSignedInType() const {
    // With nothing stored this is the type numbered 0. A value that has no case in AutoSignIn ends
    // in its default branch.
    return static_cast<Korvel::SignInType>(engine::Preferences::Instance().GetInt(KeySignedInType, 0));
}

bool FirebaseManager_Auth::IsAuthed() const {
    return engine::Preferences::Instance().GetInt(KeyIsAuthed, 0) != 0;
}

// ---- the REST exchanges ----

void FirebaseManager_Auth::Post(const std::string& url, std::string body, const std::string& contentType,
                                bool tokenAnswer, AnswerCallBack done) {
    auto request = engine::HttpRequest::Post(url + "?key=" + engine::UrlEscape(options_.apiKey),
                                             std::move(body), contentType);
    requests.Send(std::move(request), timeoutSeconds, [tokenAnswer, done](const CloudAnswer& reply) {
        Answer answer;
        answer.status = reply.status;
        if (reply.canceled) {
            answer.outcome = Outcome::Canceled;
            answer.message = reply.Message();
            return done(answer);
        }
        // Faulted stands until the fields below have been checked, so each early return from here
        // on reports a failure.
        answer.outcome = Outcome::Faulted;
        const json body = json::parse(reply.body, nullptr, false);
        // The error code comes from the body's error object. If that object has no code, the HTTP
        // status takes its place: a 400 without one gives 400.
        if (!reply.Ok()) {
            answer.message = reply.Message();
            if (body.is_object() && body.contains("error") && body["error"].is_object())
                answer.errorCode =
                    body["error"].value("code", reply.status > 0 ? static_cast<int>(reply.status) : 0);
            return done(answer);
        }
        AuthUser& user = answer.user;
        // The two services name the same fields differently: the token service sends user_id and
        // id_token, the sign-in routes localId and idToken.
        if (body.is_object()) {
            user.uid = Text(body, tokenAnswer ? "user_id" : "localId");
            user.idToken = Text(body, tokenAnswer ? "id_token" : "idToken");
            user.refreshToken = Text(body, tokenAnswer ? "refresh_token" : "refreshToken");
            user.displayName = Text(body, "displayName");
            user.email = Text(body, "email");
            // Turns a lifetime into a point on this run's clock: an answer at 100 s with a
            // lifetime of 3600 expires at 3700. The value means nothing in another run, whose
            // clock starts afresh.
            user.idTokenExpiresAt = engine::Time::realtimeSinceStartup() +
                                    Seconds(body, tokenAnswer ? "expires_in" : "expiresIn");
        }
        // A success status is not enough. Without the uid the user cannot be told apart, and
        // without the refresh token the sign-in could not be renewed.
        if (user.uid.empty() || user.idToken.empty() || user.refreshToken.empty()) {
            answer.message = "the sign-in service answered something that is not a sign-in";
            return done(answer);
        }
        answer.outcome = Outcome::Completed;
        done(answer);
    });
}

void FirebaseManager_Auth::PostSignIn(const std::string& route, json body, AnswerCallBack done) {
    // Asks the service for a refresh token along with the ID token; Post rejects an answer that
    // lacks either.
    body["returnSecureToken"] = true;
    Post(options_.authUrl + "/accounts:" + route, body.dump(), "application/json", false, std::move(done));
}

void FirebaseManager_Auth::RefreshUser(const AuthUser& user, AnswerCallBack done) {
    // Copied before sending because user is often *user_, which SignOut may clear before the
    // answer arrives. Both are put back into the answer, as a token exchange does not say whether
    // the account is a guest.
    const bool anonymous = user.isAnonymous;
    const std::string email = user.email;
    Post(options_.tokenUrl + "/token",
         "grant_type=refresh_token&refresh_token=" + engine::UrlEscape(user.refreshToken),
         "application/x-www-form-urlencoded", true, [anonymous, email, done](const Answer& answer) {
             Answer kept = answer;
             kept.user.isAnonymous = anonymous;
             kept.user.email = email;
             done(kept);
         });
}

void FirebaseManager_Auth::SignUpGuest(AnswerCallBack done) {
    // A guest kept from an earlier run comes back as the same user; only a session the service has
    // ended makes a new one. A busy or failing service keeps it for the next try, since a new guest
    // would leave the player's record and ranking entry behind.
    if (user_ && user_->isAnonymous) {
        RefreshUser(*user_, [this, done](const Answer& answer) {
            if (answer.outcome == Outcome::Faulted && EndsTheSession(answer.status, answer.message)) {
                Utils::MakeLog(Category::COMMON, "The kept guest sign-in was refused (" + answer.message +
                                                     "); signing up a new guest");
                Forget();
                return SignUpGuest(done);
            }
            done(answer);
        });
        return;
    }
    PostSignIn("signUp", json::object(), [done](const Answer& answer) {
        Answer guest = answer;
        guest.user.isAnonymous = true;
        done(guest);
    });
}

void FirebaseManager_Auth::SignInWithIdp(const Credential& credential, bool link, AnswerCallBack done) {
    json body = {
        {"postBody", credential.postBody}, {"requestUri", "http://localhost"}, {"returnIdpCredential", true}};
    // The current ID token tells the server to attach the provider to that account. With no user
    // to link to, the request is a plain sign-in.
    if (link && user_) body["idToken"] = user_->idToken;
    PostSignIn("signInWithIdp", body, [done](const Answer& answer) {
        Answer provider = answer;
        provider.user.isAnonymous = false;
        done(provider);
    });
}

// ---- sign-in roads ----

void FirebaseManager_Auth::LogFailure(const Answer& answer, CallBack failed) {
    Utils::MakeLog(Category::COMMON,
                   (answer.outcome == Outcome::Canceled ? "SignIn Canceld : " : "SignIn Faulted : ") +
                       answer.message);
    // Queued rather than called, so game code runs in the late drain of the frame and not inside
    // the request's completion.
    AddCallBack(std::move(failed));
}

// Lets one sign-in run at a time. A call made while another is under way is dropped, and neither
// of its callbacks runs. The flag is raised before start, so that it is cleared correctly even if
// done is called from within start.
void FirebaseManager_Auth::Guarded(const std::function<void(AnswerCallBack)>& start, Korvel::SignInType type,
                                   CallBack success, CallBack failed) {
    if (isSignInProgressing) return;
    isSignInProgressing = true;
    start([this, type, success, failed](const Answer& answer) {
        isSignInProgressing = false;
        if (answer.outcome != Outcome::Completed) return LogFailure(answer, failed);
        HandleSuccess(answer.user, type, success);
    });
}

void FirebaseManager_Auth::HandleSuccess(const AuthUser& user, Korvel::SignInType type,
                                         CallBack successCallBack) {
    isSignInSuccess = true;
    user_ = user;
    KeepSession(user);
    AddCallBack([this, type] {
        engine::Preferences::Instance().SetInt(KeySignedInType, static_cast<int>(type));
        engine::Preferences::Instance().SetInt(KeyIsAuthed, 1);
        hasAuth_ = true;
    });
    AddCallBack(std::move(successCallBack));
}

void FirebaseManager_Auth::SignInGuestAsync(CallBack successCallBack, CallBack failedCallBack) {
    Guarded([this](AnswerCallBack done) { SignUpGuest(std::move(done)); }, Korvel::SignInType::Guest,
            std::move(successCallBack), std::move(failedCallBack));
}

void FirebaseManager_Auth::SignInCredentialAsync(const std::optional<Credential>& credential,
                                                 Korvel::SignInType type, CallBack successCallBack,
                                                 CallBack failedCallBack) {
    // Without a usable credential nothing is sent and no callback is queued.
    if (!credential || !credential->IsValid()) return;
    Credential c = *credential;
    Guarded([this, c](AnswerCallBack done) { SignInWithIdp(c, false, std::move(done)); }, type,
            std::move(successCallBack), std::move(failedCallBack));
}

void FirebaseManager_Auth::SignFacebookAsync(const std::string& tokenString, CallBack s, CallBack f) {
    SignInCredentialAsync(Credential::Facebook(tokenString), Korvel::SignInType::Facebook, std::move(s),
                          std::move(f));
}

void FirebaseManager_Auth::SignGooglePlayAsync(const std::string& tokenString, CallBack s, CallBack f) {
    SignInCredentialAsync(Credential::PlayGames(tokenString), Korvel::SignInType::GooglePlay, std::move(s),
                          std::move(f));
}

void FirebaseManager_Auth::SignGameCenterAsync(CallBack successCallBack, CallBack failedCallBack) {
    (void)successCallBack;
    // No request is made and the progress flag stays as it was; the caller only gets the failure
    // callback.
    Answer none;
    none.message = "Game Center is not available on this platform";
    LogFailure(none, std::move(failedCallBack));
}

void FirebaseManager_Auth::SignInTestEmailAndPasswordAsync(CallBack successCallBack,
                                                           CallBack failedCallBack) {
    // Tested before Guarded, so a missing account reports failure without taking the place of a
    // running sign-in.
    if (options_.testAccountEmail.empty() || options_.testAccountPassword.empty()) {
        Answer none;
        none.message = "no test account is set (testAccountEmail, testAccountPassword)";
        return LogFailure(none, std::move(failedCallBack));
    }
    json body = {{"email", options_.testAccountEmail}, {"password", options_.testAccountPassword}};
    Guarded(
        [this, body](AnswerCallBack done) {
            PostSignIn("signInWithPassword", body, [done](const Answer& answer) {
                Answer account = answer;
                account.user.isAnonymous = false;
                done(account);
            });
        },
        Korvel::SignInType::Email, std::move(successCallBack), std::move(failedCallBack));
}

void FirebaseManager_Auth::GoogleSignInWithCredentialAsync(const std::string& idToken,
                                                           CallBack successCallback,
                                                           CallBack failedCallback) {
    // Any valid credential can take the road below, which stores Google as the signed-in type.
    AppleSignInWithCredentialAsync(Credential::Google(idToken), std::move(successCallback),
                                   std::move(failedCallback));
}

void FirebaseManager_Auth::AppleSignInWithCredentialAsync(const std::optional<Credential>& credential,
                                                          CallBack successCallback, CallBack failedCallback) {
    if (!credential || !credential->IsValid() || isSignInProgressing) return;
    SignInWithIdp(*credential, false, [this, successCallback, failedCallback](const Answer& answer) {
        // The extra line appears only when the server gave an error code; a canceled request has
        // none and gets just the line from LogFailure.
        if (answer.outcome != Outcome::Completed && answer.errorCode != 0)
            Utils::MakeLog(Category::COMMON, "\nError code = " + std::to_string(answer.errorCode) +
                                                 " Message = " + answer.message);
        if (answer.outcome != Outcome::Completed) return LogFailure(answer, failedCallback);
        HandleSuccess(answer.user, Korvel::SignInType::Google, successCallback);
        Utils::MakeLog(Category::COMMON, "Sign In Successful.");
    });
}

// Differs from SignInCredentialAsync only in passing link as true. Success also replaces the
// stored type: a guest who links Facebook is signed in through Facebook by the next AutoSignIn.
void FirebaseManager_Auth::LinkCredentialAsync(const std::optional<Credential>& credential,
                                               Korvel::SignInType type, CallBack successCallBack,
                                               CallBack failedCallBack) {
    if (!credential || !credential->IsValid()) return;
    Credential c = *credential;
    Guarded([this, c](AnswerCallBack done) { SignInWithIdp(c, true, std::move(done)); }, type,
            std::move(successCallBack), std::move(failedCallBack));
}

void FirebaseManager_Auth::LinkFacebookAsync(const std::string& tokenString, CallBack s, CallBack f) {
    LinkCredentialAsync(Credential::Facebook(tokenString), Korvel::SignInType::Facebook, std::move(s),
                        std::move(f));
}

void FirebaseManager_Auth::LinkCredentialAsyncByApple(const std::optional<Credential>& credential) {
    if (isSignInProgressing || !credential || !credential->IsValid()) return;
    isSignInProgressing = true;
    Utils::MakeLog(Category::COMMON, "연동 시작");
    SignInWithIdp(*credential, true, [this](const Answer& answer) {
        isSignInProgressing = false;
        if (answer.outcome == Outcome::Completed) {
            user_ = answer.user;
            KeepSession(answer.user);
            Utils::MakeLog(Category::COMMON, "기존 uid 에 연결 됨");
            Utils::MakeLog(Category::COMMON, answer.user.uid);
            return;
        }
        Utils::MakeLog(Category::COMMON, "Exception 있음 + ");
        Utils::MakeLog(Category::COMMON, "실패 : " + answer.message);
        Utils::MakeLog(Category::COMMON, "Link with Apple failed:");
    });
}

// Repeats the kind of sign-in stored by the last success. The credential matters only for Facebook
// and Google Play; a guest uses the saved session and Email the configured test account. The
// result tells whether the stored type has a road here, not how the sign-in ends.
bool FirebaseManager_Auth::AutoSignIn(const std::optional<Credential>& credential, CallBack onSuccess,
                                      CallBack onFailed) {
    switch (GetSignedInType()) {
    case Korvel::SignInType::Guest:
        SignInGuestAsync(std::move(onSuccess), std::move(onFailed));
        return true;
    case Korvel::SignInType::Facebook:
    case Korvel::SignInType::GooglePlay:
        SignInCredentialAsync(credential, GetSignedInType(), std::move(onSuccess), std::move(onFailed));
        return true;
    case Korvel::SignInType::Email:
        SignInTestEmailAndPasswordAsync(std::move(onSuccess), std::move(onFailed));
        return true;
    case Korvel::SignInType::GameCenter:
        SignGameCenterAsync(std::move(onSuccess), std::move(onFailed));
        return true;
    default:
        // Called directly, before AutoSignIn returns, unlike the failures that go through the
        // queue.
        if (onFailed) onFailed();
        return false;
    }
}

void FirebaseManager_Auth::Forget() {
    user_.reset();
    AuthSession::Forget(sessionFile);
    isSignInSuccess = false;
}

void FirebaseManager_Auth::SignOut() {
    engine::Preferences::Instance().SetInt(KeyIsAuthed, 0);
    Forget();
    AddCallBack([] {
        engine::Preferences::Instance().SetInt(KeySignedInType,
                                               static_cast<int>(Korvel::SignInType::SignedOut));
    });
}

// ---- the ID token ----

void FirebaseManager_Auth::WithIdToken(bool forceRefresh, TokenCallBack callBack) {
    if (!user_) return callBack(true, std::string());
    const bool fresh =
        !user_->idToken.empty() &&
        user_->idTokenExpiresAt - engine::Time::realtimeSinceStartup() > TokenRefreshMarginSeconds;
    if (fresh && !forceRefresh && !refreshing_) return callBack(true, user_->idToken);
    tokenWaiters_.push_back(std::move(callBack));
    if (refreshing_) return;
    refreshing_ = true;
    RefreshUser(*user_, [this](const Answer& answer) {
        const bool ok = answer.outcome == Outcome::Completed && user_ && answer.user.uid == user_->uid;
        if (ok) {
            user_->idToken = answer.user.idToken;
            user_->idTokenExpiresAt = answer.user.idTokenExpiresAt;
            if (user_->refreshToken != answer.user.refreshToken) {
                user_->refreshToken = answer.user.refreshToken;
                KeepSession(*user_);
            }
        } else if (answer.outcome == Outcome::Faulted && EndsTheSession(answer.status, answer.message)) {
            // Nothing will ever refresh it: the requests go on signed out, and the next sign-in
            // starts anew rather than trying the ended session again.
            Utils::MakeLog(Category::AUTH, "The sign-in was ended by the service (" + answer.message +
                                               "); going on signed out");
            Forget();
            return FinishRefresh(true);
        } else {
            Utils::MakeLog(Category::AUTH, "The ID token could not be refreshed: " + answer.message);
        }
        FinishRefresh(ok);
    });
}

void FirebaseManager_Auth::FinishRefresh(bool ok) {
    // The flag is cleared and the list emptied before any waiter runs, so a waiter may call
    // WithIdToken again and start a new refresh. Otherwise it would add to the list being walked
    // and wait for a refresh that has already ended.
    refreshing_ = false;
    std::vector<TokenCallBack> waiters;
    waiters.swap(tokenWaiters_);
    // After a failure, or with the user gone, the waiters get false and an empty token, never the
    // old one.
    const std::string token = ok && user_ ? user_->idToken : std::string();
    for (auto& waiter : waiters)
        waiter(ok, token);
}

} // namespace Korvel
