#pragma once
// The start-up check of the content the game cannot run without: the configuration assets (the rules
// of a run and of the runners), the log settings and the forbidden-word list. Called once by main,
// before the first scene, so bad content stops the start instead of leaving a game without rules.
#include <string>
#include <vector>

namespace Korvel {

// Every problem found, each naming its file, and the line and field where there is one; each is also
// an error line of the log. Empty when the game may start.
std::vector<std::string> CheckContent();

} // namespace Korvel
