// The event-stream reader sits on every database listener; a large first snapshot or a burst of
// patches must not cost the worker noticeable time.
#include "engine/net/SseParser.h"

#include <benchmark/benchmark.h>

namespace {

std::string ListenerTraffic(int events) {
    std::string text;
    for (int i = 0; i < events; ++i) {
        text += "event: patch\ndata: {\"path\":\"/ranking/user" + std::to_string(i) +
                "\",\"data\":{\"score\":\"" + std::to_string(1000 + i) + ",1717243200000\"}}\n\n";
        if (i % 8 == 0) text += "event: keep-alive\ndata: null\n\n";
    }
    return text;
}

void BM_SseParse_ListenerTraffic(benchmark::State& state) {
    const std::string text = ListenerTraffic(256);
    // Network reads arrive about one segment at a time.
    constexpr std::size_t kChunk = 1400;
    std::vector<engine::SseEvent> events;
    for (auto _ : state) {
        engine::SseParser parser;
        events.clear();
        for (std::size_t at = 0; at < text.size(); at += kChunk)
            if (!parser.Feed(std::string_view(text).substr(at, kChunk), events))
                state.SkipWithError("refused");
        benchmark::DoNotOptimize(events.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["events"] = static_cast<double>(events.size());
}
BENCHMARK(BM_SseParse_ListenerTraffic);

} // namespace
