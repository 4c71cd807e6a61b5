#pragma once
// The start-up check of what the runner templates are made from: the runner and computer-runner
// settings must be usable numbers, and the runner skeleton must read and hold every clip the
// runners play. A broken template stops the start, naming the file and the field.
#include <string>
#include <vector>

namespace Korvel::Tumbra {

// Every problem found, as "file: field ..." lines; each is also an error line of the log.
std::vector<std::string> CheckRunnerTemplates();

} // namespace Korvel::Tumbra
