#pragma once
// One run of the lab: a fresh world on a content folder with a fresh game scene, no back end, no window and
// no sound, a new player's first run played by the bot as the persona plays, from its seed to game over or to
// the cap of game time. What the run measured comes back as plain figures.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bot/BotPersona.h"
#include "common/Result.h"

namespace tumbra_lab {

// Where a death happened and what stood around it.
struct Death {
    double seconds = 0; // game time since play was pressed
    int round = 0;
    std::string stage;  // "bottom.txt:9 Thorn": the stage's line in its ground file, and its kind
    int row = -1;       // the row of the hazard (or the runner's last row for a fall)
    std::string hazard; // Thorn, Gap, Fall
    std::string item;   // the item in effect, None when none
    int aiAlive = 0;
    int speedStep = 1;
    int score = 0;
};

struct RunFigures {
    uint64_t seed = 0;
    bool capped = false;    // the cap of game time ended it, not game over
    double seconds = 0;     // game time played
    double firstDeath = -1; // game time of the first death; below zero: none
    int firstDeathRound = -1;
    int score = 0;
    int rounds = 0;
    int coinsShown = 0, coinsTaken = 0;
    std::map<std::string, int> items;          // taken, by kind
    std::map<std::string, double> itemSeconds; // game time each item was in effect
    std::vector<Death> deaths;
    int aiMaxAlive = 0;
    int speedStep = 1;
    std::vector<double> roundAt;            // game time each round began (round 1 first)
    std::vector<int> roundStep;             // the speed step each round ran at
    std::map<std::string, int> stagePasses; // times the runner came onto each stage
    int jumpTaps = 0, missedTaps = 0;
};

// The course's stages by ground side and index in the ground's list, named for the report.
using StageNames = std::map<int, std::vector<std::string>>;
// Read from the course of the content folder (which has been checked); fails with the course's message.
common::Result<StageNames> LoadStageNames(const std::filesystem::path& content);

// A run in a world of its own on the content folder, so runs of several contents can play side by
// side. Fails only when the scene cannot be built or never lays its course.
common::Result<RunFigures> PlayRun(const std::filesystem::path& content, uint64_t seed,
                                   const Korvel::Tumbra::BotPersona& persona, double capSeconds,
                                   const StageNames& stages);

} // namespace tumbra_lab
