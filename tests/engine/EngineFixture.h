#pragma once
// The engine tests share the fixture every engine-level test program uses.
#include "tests/support/EngineFixture.h"
