/*
 * Gives each test a sign-in service of its own in a temporary folder, with its routes served on a
 * loopback port. Requests sent through Post or SignUp travel over real HTTP to the handlers, while
 * a test can also call the service directly through auth_, so both ways meet the same accounts.
 * The service reads its time from now_, which stands still until Advance moves it, so a token's
 * lifetime can be crossed without waiting.
 */
#pragma once

#include "LoopbackServer.h"

#include "backend/auth/AuthService.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>

namespace tumbra::backend::testing {

inline constexpr const char* kApiKey = "test-api-key";
inline constexpr const char* kOperatorToken = "operator-secret-for-tests";
// 2024-06-01 12:00:00 UTC.
inline constexpr std::int64_t kStartSeconds = 1717243200;

// A status of 0 means that no answer came back at all.
struct HttpAnswer {
    int status = 0;
    nlohmann::json body;
};

// A sign-in service on a loopback server, with a clock the test moves by hand.
class AuthFixture : public ::testing::Test {
protected:
    AuthFixture() {
        auth_ = MakeService(dir_.Path());
        server_ = std::make_unique<LoopbackServer>([this](Router& s) { auth_->RegisterRoutes(s); });
    }

    common::Result<std::unique_ptr<AuthService>> OpenService(const std::filesystem::path& dataDir,
                                                             std::string operatorToken = kOperatorToken) {
        AuthSettings settings;
        settings.apiKey = kApiKey;
        settings.operatorToken = std::move(operatorToken);
        // The clock reads now_ through this, so a service opened here shares the test's time and
        // must not outlive the fixture.
        return AuthService::Open(nullptr, dataDir, settings, [this] {
            return std::chrono::system_clock::time_point(std::chrono::seconds(now_.load()));
        });
    }

    std::unique_ptr<AuthService> MakeService(const std::filesystem::path& dataDir,
                                             std::string operatorToken = kOperatorToken) {
        auto service = OpenService(dataDir, std::move(operatorToken));
        // Throws because the constructor calls this too, and a gtest ASSERT cannot return from a
        // function that yields a value.
        if (!service) throw std::runtime_error(service.Error().message);
        return std::move(*service);
    }

    void Advance(std::int64_t seconds) { now_ += seconds; }

    HttpAnswer Post(const std::string& path, const std::string& body,
                    const std::string& contentType = "application/json") {
        auto client = server_->Client();
        auto result = client.Post(path.c_str(), body, contentType.c_str());
        if (!result) {
            ADD_FAILURE() << "no answer from " << path;
            return {};
        }
        // With exceptions off, a body that is not JSON becomes a discarded value, for which
        // ErrorMessage gives an empty string.
        return {result->status, nlohmann::json::parse(result->body, nullptr, false)};
    }

    HttpAnswer Post(const std::string& path, const nlohmann::json& body) { return Post(path, body.dump()); }

    static std::string Keyed(const std::string& path) { return path + "?key=" + kApiKey; }

    nlohmann::json SignUp(const nlohmann::json& body = {{"returnSecureToken", true}}) {
        const HttpAnswer answer = Post(Keyed("/v1/accounts:signUp"), body);
        EXPECT_EQ(answer.status, 200) << answer.body.dump();
        return answer.body;
    }

    static std::string ErrorMessage(const HttpAnswer& answer) {
        return answer.body.is_object() ? answer.body["error"].value("message", "") : std::string();
    }

    // The order matters: members are destroyed from the last up, so the server goes before the
    // service its handlers use, and the folder goes last.
    TempDir dir_;
    std::atomic<std::int64_t> now_{kStartSeconds};
    std::unique_ptr<AuthService> auth_;
    std::unique_ptr<LoopbackServer> server_;
};

} // namespace tumbra::backend::testing
