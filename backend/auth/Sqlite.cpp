/*
 * Wraps SQLite connections, prepared statements and transactions in objects that clean up after
 * themselves, and turns failing result codes into Error exceptions. A Statement is prepared on a
 * Database, bound, stepped and read column by column, then reset for another run. Statement keeps
 * the raw connection handle and Transaction a reference to the Database, so the Database must stay
 * open and in place while either is in use.
 */
#include "backend/auth/Sqlite.h"

#include <sqlite3.h>

#include "backend/store/PrivateFile.h"

#include <utility>

namespace tumbra::backend::lite {

namespace {

// The connection's message is more specific than the one for the bare code, but the next SQLite
// call on it may replace it, so this has to follow the failed call directly.
[[noreturn]] void Fail(sqlite3* db, const std::string& what, int code) {
    throw Error(what + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)), code);
}

} // namespace

bool Error::IsConstraint() const {
    // An extended code keeps its primary code in the low byte: a unique violation is 2067, which
    // is 8 * 256 + 19, and 19 is SQLITE_CONSTRAINT.
    return (code_ & 0xff) == SQLITE_CONSTRAINT;
}

Database Database::Open(const std::filesystem::path& file, bool readOnly) {
    if (!readOnly) {
        // Reported as an Error like the failures below, so callers handle one exception type. A
        // read-only open skips this step and fails if the file is missing.
        if (common::Status ready = PreparePrivateFile(file); !ready)
            throw Error(ready.Error().message, SQLITE_CANTOPEN);
    }
    sqlite3* db = nullptr;
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                      SQLITE_OPEN_FULLMUTEX;
    const int rc = sqlite3_open_v2(file.c_str(), &db, flags, nullptr);
    // SQLite usually hands out a handle even when opening fails. Owning it before the check lets
    // the destructor close it when Fail throws.
    Database result(db, true);
    if (rc != SQLITE_OK) {
        Fail(db, "cannot open " + file.string(), rc);
    }
    sqlite3_extended_result_codes(db, 1);
    // Another process (an operator command) may hold the file for a moment.
    sqlite3_busy_timeout(db, 5000);
    if (!readOnly) {
        result.Exec("PRAGMA journal_mode=WAL");
        result.Exec("PRAGMA synchronous=FULL");
    }
    return result;
}

Database Database::Borrow(sqlite3* db) {
    return Database(db, false);
}

// The source is left without a handle, so a connection is closed once, by its last holder.
Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), owned_(std::exchange(other.owned_, false)) {}

Database& Database::operator=(Database&& other) noexcept {
    if (this != &other) {
        if (owned_ && db_) sqlite3_close_v2(db_);
        db_ = std::exchange(other.db_, nullptr);
        owned_ = std::exchange(other.owned_, false);
    }
    return *this;
}

Database::~Database() {
    if (owned_ && db_) sqlite3_close_v2(db_);
}

void Database::Exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // The message belongs to SQLite; it is copied before being freed, and freed before the
        // throw.
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        throw Error(std::string("SQL failed (") + sql + "): " + text, rc);
    }
}

Statement::Statement(const Database& db, const char* sql) : db_(db.Handle()) {
    // Only the first statement in `sql` is compiled, because the tail is not asked for.
    const int rc = sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) Fail(db_, std::string("cannot prepare ") + sql, rc);
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the view may end before Step runs. A view
    // whose data pointer is null binds SQL NULL, not empty text.
    const int rc = sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    if (rc != SQLITE_OK) Fail(db_, "cannot bind a parameter", rc);
    return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes) {
    const int rc = sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT);
    if (rc != SQLITE_OK) Fail(db_, "cannot bind a parameter", rc);
    return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
    const int rc = sqlite3_bind_int64(stmt_, index, value);
    if (rc != SQLITE_OK) Fail(db_, "cannot bind a parameter", rc);
    return *this;
}

Statement& Statement::BindNull(int index) {
    const int rc = sqlite3_bind_null(stmt_, index);
    if (rc != SQLITE_OK) Fail(db_, "cannot bind a parameter", rc);
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, "SQL step failed", rc);
}

void Statement::Reset() {
    // The result is ignored because it only repeats the error of the last Step. Resetting keeps
    // the bindings, so they are cleared separately; a parameter not bound again is then NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

std::string Statement::Text(int column) const {
    // The text is fetched before its size because fetching may convert the value, and the size
    // must be that of the converted text. NULL reads as empty; IsNull tells the two apart.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
}

std::string Statement::Blob(int column) const {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                 : std::string();
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

bool Statement::IsNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Transaction::Transaction(Database& db) : db_(db) {
    // IMMEDIATE takes the write lock at the start, so a transaction that reads first cannot fail
    // later when it turns to writing.
    db_.Exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (!done_) {
        try {
            db_.Exec("ROLLBACK");
        } catch (const Error&) {
            // The connection already ended the transaction (for example after an I/O error).
        }
    }
}

void Transaction::Commit() {
    // If COMMIT throws, `done_` stays false and the destructor rolls back.
    db_.Exec("COMMIT");
    done_ = true;
}

} // namespace tumbra::backend::lite
