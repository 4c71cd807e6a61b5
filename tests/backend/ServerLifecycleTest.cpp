#include <chrono>
#include <thread>

#include <gtest/gtest.h>
#include <spdlog/spdlog.h>

#include "TestServer.h"

namespace tumbra::backend::test {
namespace {

// The game starts the embedded server and may stop it at once (a quit on the first frame): a stop
// that reaches the server before its accept loop has begun must still end it.
TEST(ServerLifecycleTest, StopRightAfterStartEndsTheServer) {
    spdlog::set_level(spdlog::level::warn);
    TempDir dir;
    const Settings settings = TestSettings(dir.Path());
    for (int round = 0; round < 5; ++round) {
        Server server;
        ASSERT_TRUE(server.Start(settings));
        const bool runningAtOnce = server.Running();
        EXPECT_TRUE(runningAtOnce) << "round " << round;
        // Without this wait a failing build would hang in Stop() instead of reporting the fault.
        while (!runningAtOnce && !server.Running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.Stop();
        EXPECT_FALSE(server.Running());
    }
}

} // namespace
} // namespace tumbra::backend::test
