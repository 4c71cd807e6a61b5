#pragma once
// report.html: one page, readable offline, with its pictures drawn as SVG by this program (no script,
// no library, nothing fetched): survival against time and against round with a curve a persona, the
// deaths per stage and hazard as a heat table, the score distribution, the speed steps over rounds,
// and with a comparison its differences and their confidence.
#include <nlohmann/json.hpp>
#include <string>

namespace tumbra_lab {

std::string ReportHtml(const nlohmann::json& summary, const nlohmann::json* comparison);
// The comparison's lines for the terminal.
std::string CompareText(const nlohmann::json& comparison);

} // namespace tumbra_lab
