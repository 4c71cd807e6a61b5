/*
 * Checks how a device id is derived from a machine id file, and what stands in when that file is
 * unusable. The derivation also depends on the key given to SetDeviceIdKey, which has to be set
 * before ComputeDeviceId runs. Without a usable machine id, a random id is kept in a device-id
 * file in the data folder and read back on later calls. TempFolder supplies the real files and
 * folders for these paths.
 */
#include "engine/app/DeviceId.h"
#include "engine/app/Application.h"
#include "engine/log/Log.h"
#include "engine/world/World.h"

#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace engine {
namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        // The random suffix keeps test runs at the same time out of each other's folder.
        path_ = fs::temp_directory_path() / ("tumbra-app-test-" + std::to_string(random()));
        fs::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code overload reports failure without throwing, which a destructor must not
        // do.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const fs::path& Path() const { return path_; }
    fs::path Write(const std::string& name, const std::string& text) const {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(path_ / name) << text;
        return path_ / name;
    }

private:
    fs::path path_;
};

bool IsDeviceId(const std::string& id) {
    return id.size() == kDeviceIdLength && id.find_first_not_of("0123456789abcdef") == std::string::npos;
}

TEST(DeviceId, DerivedFromTheMachineIdWithoutRevealingIt) {
    TempFolder folder;
    const std::string machineId = "0123456789abcdef0123456789abcdef";
    const fs::path file = folder.Write("machine-id", machineId + "\n");

    SetDeviceIdKey("another/program");
    const std::string other = ComputeDeviceId(file, {});
    SetDeviceIdKey("org.tumbra.game/device-id/v1"); // the game's key
    const std::string id = ComputeDeviceId(file, {});
    // Pinned: a change of the derivation would hand every player a new id.
    EXPECT_EQ(id, "3a67663b739cddb3e196e3814e67b903");
    EXPECT_NE(other, id) << "two programs on one machine get unrelated ids";
    EXPECT_EQ(ComputeDeviceId(file, {}), id);
    // Not even the first eight digits, 01234567, may show up in the id.
    EXPECT_EQ(id.find(machineId.substr(0, 8)), std::string::npos);
    EXPECT_NE(DeviceIdFromMachineId("fedcba9876543210fedcba9876543210"), id);
}

TEST(DeviceId, OnThisMachineItIsStableAndNotTheMachineId) {
    World world; // which keeps the id once computed
    const std::string id = Application::DeviceId();
    EXPECT_TRUE(IsDeviceId(id)) << id;
    EXPECT_EQ(Application::DeviceId(), id);
    std::ifstream machine("/etc/machine-id");
    std::string raw;
    // Where the file cannot be read or is empty, these comparisons are skipped and the stability
    // checks above still count.
    if (machine >> raw) {
        EXPECT_NE(id, raw);
        EXPECT_EQ(raw.find(id), std::string::npos);
    }
}

TEST(DeviceId, WithoutAMachineIdAKeptRandomIdIsUsed) {
    TempFolder folder;
    for (const std::string bad : {"", "uninitialized\n", "0123abc\n", "not hex at all, but long enough\n"}) {
        SCOPED_TRACE(bad);
        const fs::path machine = folder.Write("machine-id", bad);
        // The texts are 0, 14, 8 and 32 characters long, so each case gets its own data folder and
        // cannot pick up the id of an earlier one.
        const fs::path data = folder.Path() / ("data-" + std::to_string(bad.size()));
        const std::string first = ComputeDeviceId(machine, data);
        EXPECT_TRUE(IsDeviceId(first)) << first;
        EXPECT_TRUE(fs::exists(data / "device-id"));
        EXPECT_EQ(ComputeDeviceId(machine, data), first) << "kept across runs";
        // A missing machine id file takes the same path as an unusable one, and finds the id
        // already kept.
        EXPECT_EQ(ComputeDeviceId(folder.Path() / "missing", data), first);
    }
    EXPECT_NE(LoadOrCreateDeviceId(folder.Path() / "a"), LoadOrCreateDeviceId(folder.Path() / "b"));
}

TEST(DeviceId, ADamagedKeptIdIsReplacedAndAMissingFolderWarns) {
    TempFolder folder;
    folder.Write("device-id", "garbage\n");
    LogCapture log;
    const std::string id = LoadOrCreateDeviceId(folder.Path());
    EXPECT_TRUE(IsDeviceId(id)) << id;
    EXPECT_TRUE(log.Contains("damaged", LogLevel::Warning));
    // Getting the same id again shows that the replacement was written over the damaged file.
    EXPECT_EQ(LoadOrCreateDeviceId(folder.Path()), id);

    // An empty path leaves nowhere to keep the id, so a valid one is still returned, with a
    // warning.
    const std::string runOnly = LoadOrCreateDeviceId({});
    EXPECT_TRUE(IsDeviceId(runOnly));
    EXPECT_TRUE(log.Contains("this run only", LogLevel::Warning));
}

} // namespace
} // namespace engine
