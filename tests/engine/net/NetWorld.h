#pragma once
// A world with its own HTTP client, the one requests and streams use unless given another.
#include <gtest/gtest.h>

#include "engine/net/HttpClient.h"
#include "engine/world/World.h"

namespace engine::test {

class NetWorldTest : public ::testing::Test {
protected:
    NetWorldTest() { world_.Install<HttpClient>(); }
    World world_;
};

} // namespace engine::test
