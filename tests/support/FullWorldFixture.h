#pragma once
#include "tests/support/EngineFixture.h"
#include "tests/support/Modules.h"

// A world with every module, as the game has them, for game code.
class FullWorldTest : public EngineTest {
protected:
    void Install(engine::World& w) override { enginetest::InstallAll(w); }
};
