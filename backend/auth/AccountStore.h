#pragma once

#include "backend/auth/Sqlite.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tumbra::backend {

struct Account {
    std::string uid;
    std::string provider; // "anonymous" or "password"
    std::string email;    // lower case; empty for guests
    std::string passwordHash;
    std::string passwordSalt;
    int passwordIterations = 0;
    std::int64_t createdAtMillis = 0;
    std::int64_t lastLoginAtMillis = 0;
};

struct RefreshSession {
    std::string uid;
    std::int64_t authTimeSeconds = 0;
};

// Accounts and refresh-token sessions in SQLite. Refresh tokens arrive here already hashed: the
// clear token exists only in the answer to the client. Safe to call from several threads.
class AccountStore {
public:
    explicit AccountStore(lite::Database db);

    // False when the e-mail address is already taken.
    bool Insert(const Account& account);
    std::optional<Account> FindByUid(const std::string& uid);
    std::optional<Account> FindByEmail(const std::string& email);
    void RecordLogin(const std::string& uid, std::int64_t nowMillis);

    void AddSession(const std::string& tokenHash, const std::string& uid, std::int64_t authTimeSeconds);
    std::optional<RefreshSession> FindSession(const std::string& tokenHash);

    // Ends every refresh session of `uid` and records that its ID tokens minted up to `atMillis`
    // are void.
    void Revoke(const std::string& uid, std::int64_t atMillis);
    // Removes the account and its sessions, and revokes its ID tokens as Revoke does; false when
    // there was no such account.
    bool Delete(const std::string& uid, std::int64_t atMillis);
    // The revocations made after `sinceMillis`, by user id; older ones are forgotten, as every token
    // they voided has expired.
    std::unordered_map<std::string, std::int64_t> Revocations(std::int64_t sinceMillis);

private:
    std::optional<Account> FindOne(const char* sql, const std::string& value);

    std::mutex mutex_;
    lite::Database db_;
};

} // namespace tumbra::backend
