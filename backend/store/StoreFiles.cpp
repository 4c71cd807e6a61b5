/*
 * Names the database files of a data folder, tells whether one is damaged, and moves a damaged one
 * out of the way under a new name. The check goes from cheap to costly: file type, size, header,
 * then SQLite's own look at the pages. A file that is absent or cannot be read for a reason other
 * than damage passes, so a failed status from the check means damage was found.
 */
#include "backend/store/StoreFiles.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <optional>
#include <string>

namespace tumbra::backend {

namespace fs = std::filesystem;

namespace {

// Every SQLite database begins with these 16 bytes.
constexpr char kHeader[] = "SQLite format 3";

// Extended codes keep the primary code in the low byte: SQLITE_CORRUPT_INDEX is 779, and 779 &
// 0xff is 11, SQLITE_CORRUPT.
bool IsDamage(int code) {
    return (code & 0xff) == SQLITE_NOTADB || (code & 0xff) == SQLITE_CORRUPT;
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    char text[32];
    // Without colons or spaces, the stamp fits in a file name; its 16 characters fit the buffer.
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

// SQLite's finding opens with the schema's name on a line of its own; a log line holds the rest.
std::string OneLine(std::string finding) {
    const std::string schema = "*** in database main ***\n";
    if (finding.rfind(schema, 0) == 0) finding.erase(0, schema.size());
    for (char& c : finding)
        if (c == '\n') c = ' ';
    return finding;
}

// The integrity check's first finding; nothing when the pages are sound or cannot be read for a
// reason that is not damage.
std::optional<std::string> PageDamage(const fs::path& file) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE, a file that has gone missing is not made anew by the check.
    int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    std::optional<std::string> damage;
    sqlite3_stmt* check = nullptr;
    // The argument 1 stops the check at its first finding; a sound database answers with the
    // single row "ok".
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(1)", -1, &check, nullptr);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const auto* finding = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            if (finding && std::strcmp(finding, "ok") != 0) damage = OneLine(finding);
        }
    }
    // Damage can also show as an error from opening, preparing or stepping. Other errors, such as
    // a busy database, leave the result empty. The message is copied before the handle that owns
    // it is closed.
    if (!damage && IsDamage(rc)) damage = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_finalize(check);
    sqlite3_close(db);
    return damage;
}

} // namespace

fs::path DatabaseStoreFile(const fs::path& dataDir) {
    return dataDir / "database.sqlite";
}

fs::path AccountStoreFile(const fs::path& dataDir) {
    return dataDir / "auth.sqlite";
}

fs::path AnalyticsStoreFile(const fs::path& dataDir) {
    return dataDir / "analytics.sqlite";
}

std::vector<fs::path> StoreFiles(const fs::path& dataDir) {
    return {DatabaseStoreFile(dataDir), AccountStoreFile(dataDir), AnalyticsStoreFile(dataDir)};
}

common::Status CheckStoreFile(const fs::path& file) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link is reported below as not a file.
    if (::lstat(file.c_str(), &info) != 0) return {};
    const auto damaged = [&](const std::string& why) { return common::Fail(file.string() + " " + why); };
    if (!S_ISREG(info.st_mode)) return damaged("is not a file");
    // Needs its own test, because SQLite accepts an empty file as a new database.
    if (info.st_size == 0) return damaged("is empty (0 bytes)");
    // 15 characters and the closing zero byte make up the 16 bytes compared; a shorter file fails
    // on the count read.
    char header[sizeof kHeader] = {};
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    in.read(header, sizeof header);
    if (in.gcount() != static_cast<std::streamsize>(sizeof header) ||
        std::memcmp(header, kHeader, sizeof header) != 0)
        return damaged("is not a database");
    if (std::optional<std::string> damage = PageDamage(file)) return damaged("is damaged: " + *damage);
    return {};
}

// No connection may have the database open meanwhile, as SQLite finds the log by the database's
// name.
common::Result<fs::path> SetAsideStoreFile(const fs::path& file) {
    const std::string stamp = UtcStamp();
    fs::path aside = file.string() + ".damaged-" + stamp;
    std::error_code ec;
    // Renaming replaces an existing target, so a name is taken only when neither it nor its -wal
    // is in use. A second file set aside within the same second ends in "-2".
    for (int n = 2; fs::exists(aside, ec) || fs::exists(aside.string() + "-wal", ec); ++n)
        aside = file.string() + ".damaged-" + stamp + "-" + std::to_string(n);
    fs::rename(file, aside, ec);
    if (ec) return common::Fail("cannot move " + file.string() + " aside: " + ec.message());
    // The log can hold commits not yet copied into the database, so it follows under the matching
    // name; left behind, it would lie next to a new database.
    const fs::path wal = file.string() + "-wal";
    if (fs::exists(wal, ec)) {
        fs::rename(wal, aside.string() + "-wal", ec);
        if (ec) return common::Fail("cannot move " + wal.string() + " aside: " + ec.message());
    }
    // SQLite rebuilds the -shm index from the log, so it is dropped, and a failure to remove it is
    // ignored.
    fs::remove(file.string() + "-shm", ec);
    return aside;
}

} // namespace tumbra::backend
