#pragma once
// What the lab's runs add up to, per persona: the survival curves, the scores, the deaths by stage
// and hazard, the coins, the items and what they did to survival. Everything goes into lab.json in
// the order of the runs, so the same seeds, personas and content give the same file whatever the
// number of threads.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "LabRun.h"

namespace tumbra_lab {

struct PersonaRuns {
    Korvel::Tumbra::BotPersona persona;
    std::vector<RunFigures> runs; // in seed order
};

struct LabSettings {
    int runs = 0;
    double capSeconds = 0;
    uint64_t firstSeed = 0;
};

nlohmann::json Summarise(const LabSettings& settings, const std::vector<PersonaRuns>& all);
// One line a death: persona, seed, time, round, stage, row, hazard, item, computer runners, speed step.
std::string DeathsCsv(const std::vector<PersonaRuns>& all);

// The content gate's verdict on a summary: empty when it passes, else one line a failure, each
// naming the stage.
std::vector<std::string> GateFailures(const nlohmann::json& summary);

// Two summaries of the same seeds and personas on two contents: the differences with their confidence.
nlohmann::json Compare(const nlohmann::json& a, const nlohmann::json& b);

} // namespace tumbra_lab
