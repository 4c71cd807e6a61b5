/*
 * Keeps accounts, refresh sessions and revocations in three SQLite tables reached through one
 * connection. The public methods take mutex_ themselves or leave that to FindOne; the mutex is not
 * recursive, so a method holding it must not call another that locks. Database errors leave as
 * lite::Error, except the constraint failure that Insert reports as false. Revoke and Delete
 * change two or more tables and therefore use a transaction.
 */
#include "backend/auth/AccountStore.h"

namespace tumbra::backend {

namespace {

// auth_revocations has no reference to auth_accounts on purpose of use: its rows have to outlast
// the account that Delete removes.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS auth_accounts (
    uid TEXT PRIMARY KEY,
    provider TEXT NOT NULL,
    email TEXT UNIQUE,
    password_hash BLOB,
    password_salt BLOB,
    password_iterations INTEGER NOT NULL DEFAULT 0,
    created_at_ms INTEGER NOT NULL,
    last_login_at_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS auth_refresh_tokens (
    token_hash BLOB PRIMARY KEY,
    uid TEXT NOT NULL REFERENCES auth_accounts(uid) ON DELETE CASCADE,
    auth_time_s INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS auth_revocations (
    uid TEXT PRIMARY KEY,
    revoked_at_ms INTEGER NOT NULL
);
)sql";

// FindOne reads these columns by position, so a change of order here must be repeated there. The
// trailing space separates the WHERE clause it appends.
constexpr const char* kSelectAccount =
    "SELECT uid, provider, email, password_hash, password_salt, password_iterations, created_at_ms, "
    "last_login_at_ms FROM auth_accounts ";

} // namespace

AccountStore::AccountStore(lite::Database db) : db_(std::move(db)) {
    std::lock_guard lock(mutex_);
    db_.Exec(kSchema);
}

bool AccountStore::Insert(const Account& account) {
    std::lock_guard lock(mutex_);
    lite::Statement insert(
        db_, "INSERT INTO auth_accounts (uid, provider, email, password_hash, password_salt, "
             "password_iterations, created_at_ms, last_login_at_ms) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    insert.Bind(1, account.uid).Bind(2, account.provider);
    // A UNIQUE column in SQLite accepts many NULLs but only one empty text, so storing "" would
    // make the second guest collide with the first. Hash and salt are written only along with an
    // e-mail.
    if (account.email.empty()) {
        insert.BindNull(3).BindNull(4).BindNull(5);
    } else {
        insert.Bind(3, account.email).BindBlob(4, account.passwordHash).BindBlob(5, account.passwordSalt);
    }
    insert.Bind(6, std::int64_t{account.passwordIterations})
        .Bind(7, account.createdAtMillis)
        .Bind(8, account.lastLoginAtMillis);
    try {
        insert.Step();
    } catch (const lite::Error& error) {
        // The only unique column a caller controls is the e-mail; user ids are 166 random bits.
        if (error.IsConstraint()) return false;
        throw;
    }
    return true;
}

// `where` becomes part of the SQL, so it must be a fixed clause with one placeholder, as both
// callers pass; outside input belongs in `value`, which is bound.
std::optional<Account> AccountStore::FindOne(const char* where, const std::string& value) {
    std::lock_guard lock(mutex_);
    lite::Statement select(db_, (std::string(kSelectAccount) + where).c_str());
    select.Bind(1, value);
    if (!select.Step()) return std::nullopt;
    Account account;
    account.uid = select.Text(0);
    account.provider = select.Text(1);
    account.email = select.Text(2);
    account.passwordHash = select.Blob(3);
    account.passwordSalt = select.Blob(4);
    account.passwordIterations = static_cast<int>(select.Int(5));
    account.createdAtMillis = select.Int(6);
    account.lastLoginAtMillis = select.Int(7);
    return account;
}

std::optional<Account> AccountStore::FindByUid(const std::string& uid) {
    return FindOne("WHERE uid = ?", uid);
}

// The comparison is case-sensitive and addresses are kept in lower case, so the argument must be
// lower case already.
std::optional<Account> AccountStore::FindByEmail(const std::string& email) {
    return FindOne("WHERE email = ?", email);
}

// An unknown `uid` matches no row and goes unnoticed.
void AccountStore::RecordLogin(const std::string& uid, std::int64_t nowMillis) {
    std::lock_guard lock(mutex_);
    lite::Statement update(db_, "UPDATE auth_accounts SET last_login_at_ms = ? WHERE uid = ?");
    update.Bind(1, nowMillis).Bind(2, uid).Step();
}

// The hash is bound as a blob here and in FindSession, and both must agree: SQLite never treats a
// text and a blob as equal, even with the same bytes.
void AccountStore::AddSession(const std::string& tokenHash, const std::string& uid,
                              std::int64_t authTimeSeconds) {
    std::lock_guard lock(mutex_);
    lite::Statement insert(db_,
                           "INSERT INTO auth_refresh_tokens (token_hash, uid, auth_time_s) VALUES (?, ?, ?)");
    insert.BindBlob(1, tokenHash).Bind(2, uid).Bind(3, authTimeSeconds).Step();
}

std::optional<RefreshSession> AccountStore::FindSession(const std::string& tokenHash) {
    std::lock_guard lock(mutex_);
    lite::Statement select(db_, "SELECT uid, auth_time_s FROM auth_refresh_tokens WHERE token_hash = ?");
    select.BindBlob(1, tokenHash);
    if (!select.Step()) return std::nullopt;
    return RefreshSession{select.Text(0), select.Int(1)};
}

// The table holds one row per user, so a later call replaces the moment: 1000 followed by 5000
// leaves 5000. The account itself is not looked up, so an unknown `uid` gets a row too.
void AccountStore::Revoke(const std::string& uid, std::int64_t atMillis) {
    std::lock_guard lock(mutex_);
    lite::Transaction transaction(db_);
    lite::Statement(db_, "DELETE FROM auth_refresh_tokens WHERE uid = ?").Bind(1, uid).Step();
    lite::Statement(db_, "INSERT OR REPLACE INTO auth_revocations (uid, revoked_at_ms) VALUES (?, ?)")
        .Bind(1, uid)
        .Bind(2, atMillis)
        .Step();
    transaction.Commit();
}

bool AccountStore::Delete(const std::string& uid, std::int64_t atMillis) {
    std::lock_guard lock(mutex_);
    lite::Transaction transaction(db_);
    // Foreign keys are not enforced on this connection, so the sessions go by hand.
    lite::Statement(db_, "DELETE FROM auth_refresh_tokens WHERE uid = ?").Bind(1, uid).Step();
    // RETURNING makes the delete yield a row when an account was removed, so the result of Step
    // tells whether it existed.
    lite::Statement remove(db_, "DELETE FROM auth_accounts WHERE uid = ? RETURNING uid");
    const bool existed = remove.Bind(1, uid).Step();
    // Ends the statement after its returned row; SQLite refuses to commit while a writing
    // statement is still in progress.
    remove.Reset();
    if (existed) {
        lite::Statement(db_, "INSERT OR REPLACE INTO auth_revocations (uid, revoked_at_ms) VALUES (?, ?)")
            .Bind(1, uid)
            .Bind(2, atMillis)
            .Step();
    }
    transaction.Commit();
    return existed;
}

// Reading also prunes: with `sinceMillis` 5000, a row at 5000 is deleted for good and one at 5001
// is returned. A later call with a smaller value cannot bring pruned rows back.
std::unordered_map<std::string, std::int64_t> AccountStore::Revocations(std::int64_t sinceMillis) {
    std::lock_guard lock(mutex_);
    lite::Statement(db_, "DELETE FROM auth_revocations WHERE revoked_at_ms <= ?").Bind(1, sinceMillis).Step();
    std::unordered_map<std::string, std::int64_t> revocations;
    lite::Statement select(db_, "SELECT uid, revoked_at_ms FROM auth_revocations");
    while (select.Step())
        revocations.emplace(select.Text(0), select.Int(1));
    return revocations;
}

} // namespace tumbra::backend
