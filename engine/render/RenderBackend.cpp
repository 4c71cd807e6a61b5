/*
 * Sorts runs of edge pixels into buckets by level, then fills each non-empty bucket with one
 * FillRects call at reduced opacity.
 */
#include "engine/render/RenderBackend.h"

#include <algorithm>
#include <vector>

namespace engine {

void RenderBackend::FillCoverage(const CoverageRun* runs, int count, int levels, Color colour) {
    std::vector<std::vector<Rect>> byLevel(static_cast<size_t>(std::max(levels, 0)));
    for (int i = 0; i < count; ++i) {
        const CoverageRun& run = runs[i];
        // Keeps the index below inside byLevel; with levels at 0 or less, every run is dropped
        // here.
        if (run.level <= 0 || run.level >= levels) continue;
        byLevel[static_cast<size_t>(run.level)].push_back(
            {static_cast<float>(run.x), static_cast<float>(run.y), static_cast<float>(run.width),
             static_cast<float>(run.height)});
    }
    for (int level = 1; level < levels; ++level) {
        const std::vector<Rect>& rects = byLevel[static_cast<size_t>(level)];
        // At level 16 of 64, a colour with alpha 0.8 is filled at 0.2.
        if (!rects.empty())
            FillRects(rects.data(), static_cast<int>(rects.size()),
                      colour.WithAlpha(colour.a * static_cast<float>(level) / static_cast<float>(levels)));
    }
}

} // namespace engine
