#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A thin RAII layer over SQLite for the sign-in and analytics stores. Every value reaches SQL
// through a bound parameter; statements are finalised when they go out of scope.
namespace tumbra::backend::lite {

class Database {
public:
    // Opens (creating if needed) a database file in WAL mode with full synchronous commits, so an
    // answered request survives a crash.
    static Database Open(const std::filesystem::path& file, bool readOnly = false);
    // Uses a connection somebody else owns and closes; no pragmas are changed on it.
    static Database Borrow(sqlite3* db);

    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    sqlite3* Handle() const { return db_; }
    // Runs statements that take no parameters (schema, pragmas); throws on failure.
    void Exec(const char* sql);

private:
    Database(sqlite3* db, bool owned) : db_(db), owned_(owned) {}
    sqlite3* db_ = nullptr;
    bool owned_ = false;
};

class Statement {
public:
    Statement(const Database& db, const char* sql);
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    // Parameters are numbered from 1, as in SQL.
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::string_view bytes);
    Statement& Bind(int index, std::int64_t value);
    Statement& BindNull(int index);

    // True while a row is available; false once the statement is done. Throws on errors, with the
    // SQLite error code kept so callers can tell a constraint violation from a broken disk.
    bool Step();
    // Makes the statement ready to run again with new parameters.
    void Reset();

    std::string Text(int column) const;
    std::string Blob(int column) const;
    std::int64_t Int(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

class Error : public std::runtime_error {
public:
    Error(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
    // The extended SQLite result code.
    int Code() const { return code_; }
    bool IsConstraint() const;

private:
    int code_;
};

// Runs BEGIN IMMEDIATE at construction and ROLLBACK at destruction unless Commit() ran.
class Transaction {
public:
    explicit Transaction(Database& db);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();
    void Commit();

private:
    Database& db_;
    bool done_ = false;
};

} // namespace tumbra::backend::lite
