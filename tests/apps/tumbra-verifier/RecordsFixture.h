#pragma once
// One real run of the bot for the whole program, and the edits a forger makes to its record.
#include <gtest/gtest.h>

#include <functional>

#include "cloud/RunSubmission.h"
#include "engine/app/Digest.h"
#include "flow/RunRecord.h"
#include "support/RecordedRun.h"

namespace verifiertest {

using testsupport::SubmissionOf;

inline const Korvel::Tumbra::RunRecord& RealRun() {
    static const Korvel::Tumbra::RunRecord run = [] {
        auto played = testsupport::PlayRecordedRun(7);
        if (!played) throw std::runtime_error("the bot's session kept no run");
        return *played;
    }();
    return run;
}

// The record line with its body edited and signed again, as anyone can: the digest only tells a
// damaged record from a sound one.
inline std::string Resigned(const std::string& line, const std::function<void(nlohmann::json&)>& edit) {
    const std::string body = line.substr(line.find(' ', std::string("tumbra-run ").size()) + 1);
    nlohmann::json j = nlohmann::json::parse(body);
    edit(j);
    const std::string edited = j.dump();
    return "tumbra-run " + engine::Digest::Of(edited) + " " + edited;
}

} // namespace verifiertest
