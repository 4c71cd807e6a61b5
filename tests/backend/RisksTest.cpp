// The server's smaller risks: files other local users could read, an emptied database served as a
// new one, an empty update that skips the rules, store failures that pass unnoticed in the log, and
// client bytes that break the log's text.
#include <sys/stat.h>

#include <thread>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>
#include <utf8proc.h>

#include "TestServer.h"
#include "backend/db/Database.h"
#include "backend/db/Tree.h"
#include "backend/limits/SizeLedger.h"

namespace tumbra::backend::test {
namespace {

using nlohmann::json;

// Every log line written while it lives, at every level, in memory.
class LogCapture {
public:
    // Replaces the process-wide default logger, so code that logs through spdlog's free functions
    // lands in the ring buffer. The old logger is saved in the initializer list, before the swap
    // in the body. The buffer holds 1000 entries; beyond that the oldest are dropped.
    LogCapture()
        : sink_(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(1000)),
          previous_(spdlog::default_logger()) {
        auto logger = std::make_shared<spdlog::logger>("capture", sink_);
        // A new spdlog logger starts at info, so without this line trace and debug messages would
        // be missed.
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    // Puts back the logger found at construction, so overlapping captures must end in the reverse
    // order of their start.
    ~LogCapture() { spdlog::set_default_logger(previous_); }
    // Returns formatted copies, oldest first. The sink is the mutex-guarded variant, so this may
    // be polled while server threads are still logging.
    std::vector<std::string> Lines() const { return sink_->last_formatted(); }

private:
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink_;
    std::shared_ptr<spdlog::logger> previous_;
};

// Walks the text one codepoint at a time: "k\xC3\xA4" advances by 1, then by 2, and reaches the
// end. Empty text counts as valid.
bool IsUtf8(const std::string& text) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto size = static_cast<utf8proc_ssize_t>(text.size());
    for (utf8proc_ssize_t at = 0; at < size;) {
        utf8proc_int32_t codepoint = 0;
        // The remaining length bounds the read, so a sequence cut off at the end of the text is an
        // error and not a read past it.
        const utf8proc_ssize_t read = utf8proc_iterate(bytes + at, size - at, &codepoint);
        // Errors come back negative. Stopping on zero as well keeps the loop from standing still.
        if (read <= 0) return false;
        at += read;
    }
    return true;
}

TEST(RisksTest, TheServersFilesAreOwnerOnlyInAFolderOpenToOthers) {
    TestServer server([](Settings& settings) {
        std::filesystem::create_directories(settings.dataDir);
        // The mode is set explicitly because create_directories is subject to the umask. With 0755
        // other users can list and enter the folder, which leaves each file's own mode as its
        // protection.
        std::filesystem::permissions(settings.dataDir, std::filesystem::perms(0755));
    });
    Account guest = server.SignUp();
    ASSERT_EQ(server.Send("PUT", Target("/users/" + guest.uid + ".json", "User0", guest.idToken), "1").status,
              200);
    // Any positive status passes, since the verdict on an empty batch does not matter here.
    ASSERT_EQ(server.Send("POST", "/analytics/v1/batch", R"({"events": []})").status > 0, true);
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(server.DataDir() / "data")) {
        struct stat info {};
        // lstat does not follow symbolic links, so a link is judged as itself and skipped by the
        // next check, as are folders.
        ASSERT_EQ(::lstat(entry.path().c_str(), &info), 0);
        if (!S_ISREG(info.st_mode)) continue;
        ++seen;
        // The mask 0077 covers every group and other bit: 0600 leaves 0, while 0640 leaves 0040
        // and fails.
        EXPECT_EQ(info.st_mode & 0077, 0u) << entry.path().filename() << " is readable by others";
    }
    // Guards against a loop that passes because it found no files to check.
    EXPECT_GE(seen, 4) << "the database, the accounts, the token secret and the lock at least";
}

TEST(RisksTest, AnEmptiedDatabaseIsRefusedAndNotServedAsANewOne) {
    TempDir dir;
    Settings settings = TestSettings(dir.Path());
    for (const char* name : {"database.sqlite", "auth.sqlite"}) {
        {
            // This server creates the files. Its scope ends before the truncation, so the file is
            // not cut short under a running server.
            Server server;
            ASSERT_TRUE(server.Start(settings));
        }
        std::filesystem::resize_file(settings.dataDir / name, 0);
        Server server;
        common::Status started = server.Start(settings);
        ASSERT_FALSE(started) << name;
        EXPECT_NE(started.Error().message.find("is empty (0 bytes)"), std::string::npos)
            << started.Error().message;
        // Both rounds share one folder. If the emptied database.sqlite stayed, the first start of
        // the auth.sqlite round would be refused and the test would stop there.
        std::filesystem::remove(settings.dataDir / name);
    }
}

// An empty object names no child path, so rules checked per written child would have nothing to
// refuse. The same body is therefore sent by different callers, and the answer has to depend on
// who asks.
TEST(RisksTest, AnEmptyUpdateSucceedsOnlyWhereTheCallerMayWrite) {
    TestServer server;
    Account alice = server.SignUp();
    Account bob = server.SignUp();
    const std::string aliceRecord = "/users/" + alice.uid + ".json";
    EXPECT_EQ(server.Send("PATCH", Target(aliceRecord, "User0", alice.idToken), "{}").status, 200);
    EXPECT_EQ(server.Send("PATCH", Target(aliceRecord, "User0", bob.idToken), "{}").status, 401);
    EXPECT_EQ(server.Send("PATCH", Target(aliceRecord, "User0"), "{}").status, 401);
    EXPECT_EQ(server.Send("PATCH", Target("/.json", "Common", alice.idToken), "{}").status, 401);
    EXPECT_EQ(server.Send("PATCH", Target("/.json", "Common", kOperatorToken), "{}").status, 200);
}

TEST(RisksTest, LogLinesAreUtf8WhateverBytesThePathHolds) {
    TestServer server;
    // Installed after the server is built, so lines logged during construction do not count
    // towards the two awaited below. It is also destroyed first, which restores the old logger
    // before the server goes away.
    LogCapture log;
    // Covers several kinds of invalid UTF-8: FF and FE never occur in it, C3 needs a continuation
    // byte but meets "p", and E2 80 is a three-byte sequence cut short by the dot.
    server.Send("GET", "/bad%FF%C3path%E2%80.json?ns=Common%FE");
    server.Send("GET", "/ok%C3%A4.json?ns=Common");
    // The server writes a request's line once its answer has gone out.
    std::vector<std::string> lines = log.Lines();
    // Polls for at least two seconds if lines are missing, and stops as soon as both are there.
    for (int i = 0; i < 2000 && lines.size() < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lines = log.Lines();
    }
    ASSERT_GE(lines.size(), 2u);
    bool escaped = false;
    for (const std::string& line : lines) {
        EXPECT_TRUE(IsUtf8(line)) << line;
        // Looks for the four characters backslash, x, f, f, not for the raw byte.
        escaped = escaped || line.find("\\xff") != std::string::npos;
    }
    EXPECT_TRUE(escaped) << "an invalid byte is shown, escaped";
    EXPECT_NE(lines.back().find("/ok\xC3\xA4.json"), std::string::npos) << "valid UTF-8 stays as it is";
}

// A store whose commits fail, as a full or broken disk would make them.
class FailingStore final : public Store {
public:
    // Loading succeeds with a null document, so the database opens and the failure is confined to
    // commits.
    common::Result<json> Load(const std::string&) override { return json(); }
    common::Status CommitBatch(const std::string&, std::span<const std::vector<Write>* const>) override {
        return common::Fail("disk I/O error");
    }
};

TEST(RisksTest, AFailedStoreWriteIsLoggedAsAnErrorAndAnswered503) {
    FailingStore store;
    auto database = Database::Open(store, {{"Common", "Common", nullptr}}, "Common");
    ASSERT_TRUE(database);
    LogCapture log;
    Caller operatorCaller;
    // An operator is used so that the write is not turned down by access rules before it reaches
    // the store.
    operatorCaller.isOperator = true;
    auto written = (*database)->FindByKey("Common")->Set({"x"}, 1, operatorCaller);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.Error().code, 503);
    EXPECT_EQ(written.Error().message.find("disk"), std::string::npos) << "the cause is for the log only";
    std::vector<std::string> lines = log.Lines();
    // Exactly one line is expected, so a failure logged twice fails the test too. The assertion
    // also protects the lines[0] accesses below.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("[error]"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("disk I/O error"), std::string::npos) << lines[0];
}

// The sizes kept write by write agree with the sizes measured afresh, whatever the writes.
TEST(SizeLedgerTest, KeptSizesMatchAFreshMeasure) {
    json image = json::parse(R"({"users": {"u1": {"a": "xyz", "b": {"c": 1}}, "u2": true}, "top": 5})");
    SizeLedger ledger(image);
    // Each inner list is one batch, and the batches build on each other because the image is
    // carried from one round to the next.
    const std::vector<std::vector<Write>> changes = {
        {{{"users", "u1", "a"}, "longer text"}},
        {{{"users", "u1", "b", "c"}, nullptr}, {{"users", "u3"}, json{{"k", 1.5}}}},
        {{{"users", "u2", "x"}, 1}, {{"users", "u2", "y"}, 2}}, // below a leaf, which goes once
        {{{"top"}, json{{"a", {{"b", "c"}}}}}},
        {{{"users"}, json{{"u9", "only"}}}},
        {{{}, nullptr}},
    };
    for (const auto& writes : changes) {
        // The order matters: the plan is measured against the image as it was before the batch,
        // and only afterwards is the image changed.
        SizeLedger::Plan plan = ledger.Measure(image, writes);
        ledger.Apply(plan);
        for (const Write& write : writes)
            tree::SetAt(image, write.path, write.value);
        SizeLedger fresh(image);
        EXPECT_EQ(ledger.InstanceBytes(), fresh.InstanceBytes()) << image.dump();
        // Some of these records do not exist in every round, such as users/u9 before the fifth
        // batch. Both ledgers must agree on absent records as well.
        for (const char* record : {"users/u1", "users/u2", "users/u3", "users/u9", "top/a"})
            EXPECT_EQ(ledger.RecordBytes(record), fresh.RecordBytes(record))
                << record << " in " << image.dump();
    }
    // The last batch writes null at the empty path, which removes the whole tree, so nothing may
    // remain counted.
    EXPECT_EQ(ledger.InstanceBytes(), 0);
}

} // namespace
} // namespace tumbra::backend::test
