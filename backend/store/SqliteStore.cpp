/*
 * Stores each instance's JSON tree as one SQLite row per leaf. Loading rebuilds the tree from
 * those rows; committing turns each write into deletes of the rows it replaces and inserts of its
 * new leaves, all inside one transaction. One mutex serialises loads and commits, since they share
 * a connection and its prepared statements. Commits append to the write-ahead log, and a hook
 * wakes a second thread, with its own connection, to copy the log back. Failures travel inside as
 * StoreError and become failed results at the public calls.
 */
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <sqlite3.h>

#include "backend/store/PrivateFile.h"
#include "backend/store/Store.h"

namespace tumbra::backend {

namespace {

// Unwinds a failed step inside the store; the store's callers get it as a failed result.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Each leaf of the tree is one row keyed by its slash-joined path. Keys can never hold "/", so the
// descendants of "a/b" are exactly the rows from "a/b/" up to, not including, "a/b0" ('0' follows
// '/' in byte order), which the primary key finds by range.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS nodes ("
                                " instance TEXT NOT NULL,"
                                " path TEXT NOT NULL,"
                                " value TEXT NOT NULL,"
                                " PRIMARY KEY (instance, path)) WITHOUT ROWID;";

// Owns one prepared statement that is bound and run many times. It must be destroyed before its
// connection is closed.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        // On failure SQLite leaves stmt_ null, so the throw leaks nothing although the destructor
        // will not run.
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
            throw StoreError(std::string("cannot prepare statement: ") + sqlite3_errmsg(db));
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    Statement& Bind(int index, const std::string& text) {
        // Indexes start at 1. SQLITE_TRANSIENT makes SQLite take its own copy, so the text need
        // not outlive the call; the explicit length keeps any zero bytes inside it.
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // Runs to completion; for statements that return no rows.
    void Run() {
        int rc = sqlite3_step(stmt_);
        // Resetting comes before the error check, so that a failed statement can be bound and run
        // again.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        if (rc != SQLITE_DONE) throw StoreError(std::string("write failed: ") + sqlite3_errstr(rc));
    }
    // True means a row is ready for Text. At the end of the rows, or on an error, the statement is
    // reset for its next use.
    bool Next() {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        if (rc != SQLITE_DONE) throw StoreError(std::string("read failed: ") + sqlite3_errstr(rc));
        return false;
    }
    std::string Text(int column) const {
        // The text is fetched before its length, because sqlite3_column_bytes then reports the
        // size of that same UTF-8 form.
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : "";
    }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Appends one (path, JSON text) pair per leaf. With path "u", {"a":1,"b":{"c":"x"}} gives "u/a"
// with 1 and "u/b/c" with "x" in its quotes; an empty object gives nothing. The path serves as a
// shared buffer and is cut back to its old length after each key.
void Flatten(const nlohmann::json& value, std::string& path,
             std::vector<std::pair<std::string, std::string>>& out) {
    if (!value.is_object()) {
        // Storing JSON text keeps the type: the text "5" has quotes, the number 5 has none.
        out.emplace_back(path, value.dump());
        return;
    }
    for (auto it = value.begin(); it != value.end(); ++it) {
        size_t mark = path.size();
        if (!path.empty()) path += '/';
        path += it.key();
        Flatten(it.value(), path, out);
        path.resize(mark);
    }
}

// Copies the write-ahead log back into the database file on a connection and a thread of its own,
// so that the disk syncs a checkpoint needs never hold up a commit, and with it an answer.
class Checkpointer {
public:
    Checkpointer(const std::filesystem::path& file, SyncMode sync) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            // SQLite can hand out a handle even when opening fails, and the destructor does not
            // run after a throw here, so it is closed by hand.
            sqlite3_close(db_);
            throw StoreError("cannot open " + file.string() + " for checkpoints");
        }
        sqlite3_busy_timeout(db_, 5000);
        sqlite3_exec(db_, sync == SyncMode::Full ? "PRAGMA synchronous=FULL;" : "PRAGMA synchronous=NORMAL;",
                     nullptr, nullptr, nullptr);
        // Started last, when the connection and the flags are ready for the new thread to use.
        thread_ = std::thread([this] { Run(); });
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;
    ~Checkpointer() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_one();
        // Waits for a checkpoint in progress, so the connection is no longer in use when it is
        // closed.
        thread_.join();
        sqlite3_close(db_);
    }

    // Runs on the committing thread, so it just sets a flag. Several requests made before the
    // worker wakes become one checkpoint.
    void Request() {
        {
            std::lock_guard lock(mutex_);
            pending_ = true;
        }
        wake_.notify_one();
    }

private:
    void Run() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            // The one-second timeout also leads to a checkpoint without a request, so a short log,
            // or pages an earlier pass had to leave, still get copied back.
            wake_.wait_for(lock, std::chrono::seconds(1), [&] { return pending_ || stop_; });
            if (stop_) break;
            // Cleared before the lock is released, so that a request arriving during the
            // checkpoint is kept for another round.
            pending_ = false;
            // Holding the lock through the checkpoint would make Request, and the commit that
            // calls it, wait for the disk.
            lock.unlock();
            // PASSIVE never waits for the writer; what it cannot copy now it copies next time.
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
            lock.lock();
        }
    }

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    std::condition_variable wake_;
    // Both flags are guarded by mutex_.
    bool pending_ = false;
    bool stop_ = false;
    std::thread thread_;
};

// Pages of write-ahead log after which the checkpointer is woken.
constexpr int kCheckpointPages = 1000;

class SqliteStore final : public Store {
public:
    // Order matters here: the table must exist before statements that name it are prepared, and
    // the checkpointer before the hook that calls it.
    SqliteStore(const std::filesystem::path& file, SyncMode sync) {
        if (sqlite3_open_v2(file.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // The message belongs to the handle, so it is copied before the close; a null handle
            // means SQLite could not allocate one.
            std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw StoreError("cannot open " + file.string() + ": " + message);
        }
        sqlite3_busy_timeout(db_, 5000);
        // The destructor does not run when a constructor throws, so the catch below releases
        // whatever was already opened.
        try {
            Exec("PRAGMA journal_mode=WAL;");
            Exec(sync == SyncMode::Full ? "PRAGMA synchronous=FULL;" : "PRAGMA synchronous=NORMAL;");
            Exec(kSchema);
            Exec("PRAGMA wal_autocheckpoint=0;");
            // Under a burst of writes the log can outgrow the checkpoint threshold; once copied
            // back, it is cut down to this size.
            Exec("PRAGMA journal_size_limit=16777216;");
            checkpointer_ = std::make_unique<Checkpointer>(file, sync);
            sqlite3_wal_hook(
                db_,
                [](void* self, sqlite3*, const char*, int pages) {
                    // Called after a commit with the number of pages now in the log: 999 does
                    // nothing, 1000 wakes the checkpointer.
                    if (pages >= kCheckpointPages) static_cast<SqliteStore*>(self)->checkpointer_->Request();
                    return SQLITE_OK;
                },
                this);
            // IMMEDIATE takes the write lock at the start, so waiting for another writer happens
            // here, for up to the five-second busy timeout, and not midway through the writes.
            begin_ = std::make_unique<Statement>(db_, "BEGIN IMMEDIATE");
            commit_ = std::make_unique<Statement>(db_, "COMMIT");
            select_ = std::make_unique<Statement>(db_, "SELECT path, value FROM nodes WHERE instance = ?1");
            deleteOne_ =
                std::make_unique<Statement>(db_, "DELETE FROM nodes WHERE instance = ?1 AND path = ?2");
            deleteRange_ = std::make_unique<Statement>(
                db_, "DELETE FROM nodes WHERE instance = ?1 AND path >= ?2 AND path < ?3");
            deleteAll_ = std::make_unique<Statement>(db_, "DELETE FROM nodes WHERE instance = ?1");
            insert_ = std::make_unique<Statement>(db_, "INSERT OR REPLACE INTO nodes VALUES (?1, ?2, ?3)");
        } catch (...) {
            Close();
            throw;
        }
    }
    ~SqliteStore() override { Close(); }

    common::Result<nlohmann::json> Load(const std::string& instance) override {
        try {
            return LoadOrThrow(instance);
        } catch (const StoreError& error) {
            return common::Fail(error.what());
        }
    }

    common::Status CommitBatch(const std::string& instance,
                               std::span<const std::vector<Write>* const> groups) override {
        std::lock_guard lock(mutex_);
        try {
            // Kept out of the try below: when this fails no transaction is open, and there is
            // nothing to roll back.
            begin_->Run();
        } catch (const StoreError& error) {
            return common::Fail(error.what());
        }
        try {
            for (const std::vector<Write>* writes : groups) {
                for (const Write& write : *writes)
                    Apply(instance, write);
            }
            commit_->Run();
        } catch (const std::exception& error) {
            // Whatever stopped the writes, none of them may stay half applied.
            sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
            return common::Fail(error.what());
        }
        return {};
    }

private:
    nlohmann::json LoadOrThrow(const std::string& instance) {
        std::lock_guard lock(mutex_);
        // Stays null when the instance has no rows.
        nlohmann::json root;
        select_->Bind(1, instance);
        while (select_->Next()) {
            Path path = protocol::SplitPath(select_->Text(0));
            // The last argument turns off exceptions; bad text comes back as a discarded value
            // instead.
            nlohmann::json leaf = nlohmann::json::parse(select_->Text(1), nullptr, false);
            if (leaf.is_discarded())
                throw StoreError("corrupt value at " + instance + "/" + select_->Text(0));
            nlohmann::json* node = &root;
            for (const std::string& key : path) {
                // Builds the missing levels: for users/u1/name, the root, users and u1 become
                // objects, and operator[] adds each child as null until the leaf is moved in.
                if (!node->is_object()) *node = nlohmann::json::object();
                node = &(*node)[key];
            }
            *node = std::move(leaf);
        }
        return root;
    }

    // Leaves the node holding exactly the new value, and must run inside the transaction
    // CommitBatch opened, since it takes several statements.
    void Apply(const std::string& instance, const Write& write) {
        std::string path = protocol::JoinPath(write.path);
        // With nothing above or below, the node has at most its own row. A new leaf overwrites
        // that row through INSERT OR REPLACE; an object or a null does not, so the row is deleted
        // first.
        if (write.alone && !path.empty()) {
            if (write.value.is_object() || write.value.is_null())
                deleteOne_->Bind(1, instance).Bind(2, path).Run();
            if (!write.value.is_null()) Insert(instance, path, write.value);
            return;
        }
        if (path.empty()) {
            deleteAll_->Bind(1, instance).Run();
        } else {
            deleteOne_->Bind(1, instance).Bind(2, path).Run();
            // For "a/b" this removes "a/b/c" but not "a/bc" or "a/b-x". The node's own row needs
            // the separate delete above, because siblings such as "a/b-x" sort between it and its
            // descendants.
            deleteRange_->Bind(1, instance).Bind(2, path + "/").Bind(3, path + "0").Run();
        }
        if (write.value.is_null()) return;
        // A leaf above the written node turns into an object holding it.
        std::string ancestor;
        // The root's own row has the empty path. For a write at a/b/c, the rows "", "a" and "a/b"
        // are deleted in turn.
        deleteOne_->Bind(1, instance).Bind(2, ancestor).Run();
        for (size_t i = 0; i + 1 < write.path.size(); ++i) {
            if (!ancestor.empty()) ancestor += '/';
            ancestor += write.path[i];
            deleteOne_->Bind(1, instance).Bind(2, ancestor).Run();
        }
        Insert(instance, path, write.value);
    }

    // The rows of `value`'s leaves, `value` being the node at `path`.
    void Insert(const std::string& instance, std::string& path, const nlohmann::json& value) {
        std::vector<std::pair<std::string, std::string>> rows;
        Flatten(value, path, rows);
        for (const auto& [rowPath, text] : rows)
            insert_->Bind(1, instance).Bind(2, rowPath).Bind(3, text).Run();
    }

    void Exec(const char* sql) {
        char* error = nullptr;
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
            // SQLite allocated the message, so it is copied before being freed.
            std::string message = error ? error : "unknown error";
            sqlite3_free(error);
            throw StoreError(std::string("store: ") + message);
        }
    }

    void Close() {
        // The checkpointer's connection goes first, so that closing the last one checkpoints the
        // log and removes it.
        checkpointer_.reset();
        // sqlite3_close refuses to close a connection that still has prepared statements. After a
        // failed constructor some of these are null, and resetting them does nothing.
        begin_.reset();
        commit_.reset();
        select_.reset();
        deleteOne_.reset();
        deleteRange_.reset();
        deleteAll_.reset();
        insert_.reset();
        sqlite3_close(db_);
        db_ = nullptr;
    }

    // Guards the connection and the statements; with SQLITE_OPEN_NOMUTEX, SQLite does no locking
    // of its own on the connection.
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::unique_ptr<Checkpointer> checkpointer_;
    std::unique_ptr<Statement> begin_, commit_, select_, deleteOne_, deleteRange_, deleteAll_, insert_;
};

} // namespace

common::Result<std::unique_ptr<Store>> OpenSqliteStore(const std::filesystem::path& file, SyncMode sync) {
    // Comes before SQLite opens the file, which would otherwise create a missing one with its own
    // default permissions.
    if (common::Status ready = PreparePrivateFile(file); !ready) return ready.Error();
    try {
        return std::unique_ptr<Store>(std::make_unique<SqliteStore>(file, sync));
    } catch (const StoreError& error) {
        return common::Fail(error.what());
    }
}

} // namespace tumbra::backend
