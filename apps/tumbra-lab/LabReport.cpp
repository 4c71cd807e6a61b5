/*
 * Renders finished JSON summaries as a self-contained HTML page, with its charts drawn as inline
 * SVG, and a comparison also as plain text. ReportHtml walks the personas once to turn their
 * curves into Series and to find the largest value on each axis, then writes the page from top to
 * bottom, calling the chart and table helpers for its sections. The helpers return fragments of
 * markup and keep no state. Shares are fractions in the JSON and become percentages only as they
 * are printed, so a value must not be scaled before it gets here.
 */
#include "LabReport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <vector>

namespace tumbra_lab {

namespace {

using nlohmann::json;

// Picked by the series' place in the list, so a persona keeps its colour from chart to chart; a
// seventh series starts again at the first colour.
const char* const kColours[] = {"#1f77b4", "#d62728", "#2ca02c", "#9467bd", "#ff7f0e", "#8c564b"};

// Works character by character on the source, so the ampersands it writes itself are not escaped a
// second time. Names that come from the JSON go through here before they enter the page.
std::string Escape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Fixed-point text with the given number of decimals, rounded: Num(12.34, 1) gives "12.3". The
// buffer bounds the result, so anything past 63 characters is cut off.
std::string Num(double v, int digits = 2) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

// Points are in data units and are joined in the order they are held, so they must be added with x
// rising.
struct Series {
    std::string name;
    std::vector<std::pair<double, double>> points;
    bool steps = false; // drawn as a staircase
};

// A line chart with its axes, ticks and a legend.
std::string LineChart(const std::string& title, const std::string& xLabel, const std::string& yLabel,
                      const std::vector<Series>& series, double xMax, double yMax) {
    // The margins leave room for the tick labels on the left, the legend on the right, the title
    // above and the axis label below. The plot itself is 640 - 56 - 130 = 454 wide and 300 - 28 -
    // 44 = 228 high.
    constexpr double W = 640, H = 300, L = 56, R = 130, T = 28, B = 44;
    const double pw = W - L - R, ph = H - T - B;
    // Both limits are divisors in X and Y below, so they are kept above zero.
    xMax = std::max(xMax, 1e-9);
    yMax = std::max(yMax, 1e-9);
    auto X = [&](double x) { return L + pw * x / xMax; };
    // SVG counts y downwards, so the scale is turned over: 0 lands at 256, the bottom of the plot,
    // and yMax at 28, its top. Nothing is clipped, so the caller's limits must cover the data.
    auto Y = [&](double y) { return T + ph * (1 - y / yMax); };
    std::ostringstream s;
    s << "<svg xmlns='http://www.w3.org/2000/svg' width='" << W << "' height='" << H << "' viewBox='0 0 " << W
      << ' ' << H << "' role='img' aria-label='" << Escape(title) << "'>";
    s << "<text x='" << L << "' y='18' font-size='14' font-weight='bold'>" << Escape(title) << "</text>";
    // Six lines each way, at every fifth of the range. Labels lose their decimals once the range
    // reaches 10, so with xMax 12 the tick at 2.4 reads "2" though its line stands at the exact
    // place.
    for (int i = 0; i <= 5; ++i) {
        const double xv = xMax * i / 5, yv = yMax * i / 5;
        s << "<line x1='" << X(xv) << "' y1='" << T << "' x2='" << X(xv) << "' y2='" << T + ph
          << "' stroke='#ddd'/>";
        s << "<line x1='" << L << "' y1='" << Y(yv) << "' x2='" << L + pw << "' y2='" << Y(yv)
          << "' stroke='#ddd'/>";
        s << "<text x='" << X(xv) << "' y='" << T + ph + 16 << "' font-size='11' text-anchor='middle'>"
          << Num(xv, xMax >= 10 ? 0 : 1) << "</text>";
        s << "<text x='" << L - 6 << "' y='" << Y(yv) + 4 << "' font-size='11' text-anchor='end'>"
          << Num(yv, yMax >= 10 ? 0 : 2) << "</text>";
    }
    s << "<rect x='" << L << "' y='" << T << "' width='" << pw << "' height='" << ph
      << "' fill='none' stroke='#444'/>";
    s << "<text x='" << L + pw / 2 << "' y='" << H - 6 << "' font-size='12' text-anchor='middle'>"
      << Escape(xLabel) << "</text>";
    s << "<text x='14' y='" << T + ph / 2 << "' font-size='12' text-anchor='middle' transform='rotate(-90 14 "
      << T + ph / 2 << ")'>" << Escape(yLabel) << "</text>";
    for (size_t i = 0; i < series.size(); ++i) {
        const char* colour = kColours[i % std::size(kColours)];
        std::ostringstream path;
        bool first = true;
        double lastY = 0;
        for (const auto& [x, y] : series[i].points) {
            // A staircase first runs level to the new x at the old height and then moves up or
            // down. Points (0, 1) and (1, 0.5) give a line through (0, 1), (1, 1) and (1, 0.5), so
            // a value holds until the next one begins.
            if (!first && series[i].steps) path << " L" << Num(X(x), 1) << ',' << Num(Y(lastY), 1);
            path << (first ? "M" : " L") << Num(X(x), 1) << ',' << Num(Y(y), 1);
            first = false;
            lastY = y;
        }
        s << "<path d='" << path.str() << "' fill='none' stroke='" << colour << "' stroke-width='2'/>";
        // Legend entries stand 18 units apart to the right of the plot, in the order of the
        // series; a series without points still gets one.
        s << "<rect x='" << L + pw + 12 << "' y='" << T + 8 + 18 * i << "' width='12' height='12' fill='"
          << colour << "'/><text x='" << L + pw + 30 << "' y='" << T + 18 + 18 * i << "' font-size='12'>"
          << Escape(series[i].name) << "</text>";
    }
    s << "</svg>";
    return s.str();
}

std::string HeatColour(double share) {
    // White to deep red as the share of a stage's passes that end in a death grows (0 to 20 % and up).
    const double t = std::clamp(share / 0.2, 0.0, 1.0);
    // Red stays full while green and blue fall, blue slightly further. A share of 0.1 gives t =
    // 0.5, green 155 and blue 147, so #ff9b93; from 0.2 up the colour stays at #ff3728.
    const int g = static_cast<int>(255 - 200 * t), b = static_cast<int>(255 - 215 * t);
    char buf[16];
    std::snprintf(buf, sizeof buf, "#ff%02x%02x", g, b);
    return t <= 0 ? "#ffffff" : buf;
}

// Deaths per stage and hazard, a row a stage (deadliest first), coloured by deaths per pass.
std::string HeatTable(const json& persona) {
    // Gathers the hazards of all this persona's stages before the header is written, so each row
    // has the same columns; the set also puts them in alphabetical order.
    std::set<std::string> hazards;
    std::vector<std::pair<double, std::string>> order;
    for (const auto& [stage, s] : persona["stages"].items()) {
        for (const auto& [h, c] : s["byHazard"].items())
            hazards.insert(h);
        // A stage can have deaths without passes: the probe files some under "(off the course)", a
        // name it never counts a pass for. Such a stage is given share 1 instead of a division by
        // zero, and 0 if it has no deaths either.
        const double passes = s["passes"].get<double>();
        const double share =
            passes > 0 ? s["deaths"].get<double>() / passes : (s["deaths"].get<int>() > 0 ? 1 : 0);
        // The share is negated so that an ordinary ascending sort puts the deadliest first: -0.3
        // comes before -0.1. Stages with equal shares follow by name.
        order.push_back({-share, stage});
    }
    std::sort(order.begin(), order.end());
    std::ostringstream t;
    t << "<table class='heat'><tr><th>stage (ground file:line kind)</th><th>passes</th>";
    for (const std::string& h : hazards)
        t << "<th>" << Escape(h) << "</th>";
    t << "<th>deaths per pass</th></tr>";
    for (const auto& [negShare, stage] : order) {
        const json& s = persona["stages"][stage];
        const double passes = s["passes"].get<double>();
        t << "<tr><td>" << Escape(stage) << "</td><td>" << s["passes"].get<int>() << "</td>";
        for (const std::string& h : hazards) {
            // A hazard that is a column because of another stage may be missing here, and then
            // counts as 0.
            const int c = s["byHazard"].value(h, 0);
            t << "<td style='background:" << HeatColour(passes > 0 ? c / passes : (c > 0 ? 1 : 0)) << "'>"
              << c << "</td>";
        }
        // Turns the sort key back into the share, so the last column agrees with the order of the
        // rows.
        t << "<td style='background:" << HeatColour(-negShare) << "'>" << Num(-negShare * 100, 1)
          << " %</td></tr>";
    }
    t << "</table>";
    return t.str();
}

// One row of the "At a glance" table. Its cells must keep the number and order of the headings
// that ReportHtml writes. The medians of the first death are read only when some run had a death;
// otherwise the cell says "none".
std::string PersonaFigures(const json& p) {
    std::ostringstream t;
    const json& fd = p["firstDeath"];
    t << "<tr><td>" << Escape(p["persona"]["name"].get<std::string>()) << "</td><td>" << p["runs"].get<int>()
      << "</td><td>"
      << (fd["runsWithADeath"].get<int>() == 0 ? std::string("none")
                                               : Num(fd["medianSeconds"].get<double>(), 1) + " s / round " +
                                                     Num(fd["medianRound"].get<double>(), 0))
      << "</td><td>" << Num(fd["survival15s"].get<double>() * 100, 0) << " %</td><td>"
      << Num(fd["survival30s"].get<double>() * 100, 0) << " %</td><td>"
      << Num(p["score"]["median"].get<double>(), 0) << "</td><td>" << p["coins"]["taken"].get<int>() << " of "
      << p["coins"]["shown"].get<int>() << "</td><td>" << Num(p["aiAliveAtDeathMean"].get<double>(), 2)
      << "</td><td>" << Num(p["speedStep"]["median"].get<double>(), 0) << " (max "
      << p["speedStep"]["max"].get<int>() << ")</td></tr>";
    return t.str();
}

std::string ItemTable(const json& personas) {
    std::ostringstream t;
    t << "<table><tr><th>persona</th><th>item</th><th>taken</th><th>seconds in effect</th><th>deaths</th>"
         "<th>deaths a minute in effect</th></tr>";
    // One row for each pair of persona and item. A null rate prints as "-", which keeps it apart
    // from a real rate of 0.00.
    for (const json& p : personas)
        for (const auto& [kind, i] : p["items"].items())
            t << "<tr><td>" << Escape(p["persona"]["name"].get<std::string>()) << "</td><td>" << Escape(kind)
              << "</td><td>" << i["taken"].get<int>() << "</td><td>"
              << Num(i["secondsInEffect"].get<double>(), 0) << "</td><td>" << i["deaths"].get<int>()
              << "</td><td>"
              << (i["deathsPerMinute"].is_null() ? "-" : Num(i["deathsPerMinute"].get<double>(), 2))
              << "</td></tr>";
    t << "</table>";
    return t.str();
}

// One row a persona. Survival is scaled by 100 here, so 0.42 against 0.47 reads as 42.0 %, 47.0 %
// and, for a stored difference of 0.05, 5.0 points; scores are printed unscaled.
std::string CompareTable(const json& c) {
    std::ostringstream t;
    t << "<table><tr><th>persona</th><th>survival at 30 s (A, B, B-A, 95 % interval, p)</th>"
         "<th>median score (A, B, B-A, 95 % interval)</th><th>deadliest stage in A / in B (deaths per pass, "
         "95 % interval)</th></tr>";
    for (const json& p : c["personas"]) {
        const json& s = p["survival30s"];
        const json& m = p["medianScore"];
        t << "<tr><td>" << Escape(p["persona"].get<std::string>()) << "</td><td>"
          << Num(s["a"].get<double>() * 100, 1) << " %, " << Num(s["b"].get<double>() * 100, 1) << " %, "
          << Num(s["difference"].get<double>() * 100, 1) << " points ["
          << Num(s["interval95"][0].get<double>() * 100, 1) << ", "
          << Num(s["interval95"][1].get<double>() * 100, 1) << "], p " << Num(s["p"].get<double>(), 3)
          << "</td><td>" << Num(m["a"].get<double>(), 0) << ", " << Num(m["b"].get<double>(), 0) << ", "
          << Num(m["difference"].get<double>(), 0) << " [" << Num(m["interval95"][0].get<double>(), 0) << ", "
          << Num(m["interval95"][1].get<double>(), 0) << "]</td><td>";
        // Side a is the stage deadliest in A and side b the one deadliest in B, and they may be
        // different stages. Each is shown with its deaths per pass in both contents, so a change
        // can be read for the same stage.
        for (const char* side : {"a", "b"}) {
            const json& d = p["deadliestStage"][side];
            if (d.is_null()) {
                t << side << ": none<br>";
                continue;
            }
            t << side << ": " << Escape(d["stage"].get<std::string>()) << " &mdash; ";
            for (const char* in : {"inA", "inB"}) {
                const json& r = d[in];
                // The third character of "inA" or "inB" picks the label, so these keys must keep
                // that form. A null share prints "-", and its interval is then not read.
                t << (in[2] == 'A' ? "A " : ", B ")
                  << (r["deathShare"].is_null() ? std::string("-")
                                                : Num(r["deathShare"].get<double>() * 100, 1) + " % [" +
                                                      Num(r["interval95"][0].get<double>() * 100, 1) + ", " +
                                                      Num(r["interval95"][1].get<double>() * 100, 1) + "]");
            }
            t << "<br>";
        }
        t << "</td></tr>";
    }
    t << "</table>";
    return t.str();
}

} // namespace

// Without a comparison the page describes one content. With one, the comparison table is added
// near the top, and the summary passed in has to be B's, since the text tells the reader so.
std::string ReportHtml(const json& summary, const json* comparison) {
    const json& personas = summary["personas"];
    std::vector<Series> byTime, byRound, scores, speed, when;
    // The starting values are the smallest ranges the axes may have, so a report with no deaths,
    // scores or rounds still gets usable scales.
    double maxRound = 1, maxScore = 1, maxShare = 0.01, lastSecond = 1, maxSpeed = 1, maxWhen = 1;
    for (const json& p : personas) {
        const std::string name = p["persona"]["name"];
        // The first four are staircases, since their values hold until the next point. The last,
        // the time at which each round begins, is joined by straight lines.
        Series t{name, {}, true}, r{name, {}, true}, s{name, {}, true}, v{name, {}, true}, w{name, {}, false};
        const json& sec = p["survivalBySecond"];
        for (size_t i = 0; i < sec.size(); ++i)
            t.points.push_back({static_cast<double>(i), sec[i].get<double>()});
        // The index is the second, so 601 entries run from 0 to 600 and the axis ends at 600. The
        // longest persona sets the axis for all of them, and the rounds below work the same way.
        lastSecond = std::max(lastSecond, static_cast<double>(sec.size() - 1));
        const json& rounds = p["survivalByRound"];
        for (size_t i = 0; i < rounds.size(); ++i)
            r.points.push_back({static_cast<double>(i), rounds[i].get<double>()});
        maxRound = std::max(maxRound, static_cast<double>(rounds.size() - 1));
        // At least 1, so a persona without runs does not divide by zero. The bins hold counts of
        // runs: 25 of 100 runs in a bin are drawn as 0.25.
        const double width = p["score"]["binWidth"], n = std::max(1, p["runs"].get<int>());
        const json& bins = p["score"]["histogram"];
        for (size_t i = 0; i < bins.size(); ++i) {
            const double share = bins[i].get<double>() / n;
            s.points.push_back({width * static_cast<double>(i), share});
            maxShare = std::max(maxShare, share);
        }
        // Closes the staircase. With bins 100 wide and three of them, the points stand at 0, 100
        // and 200; this one at 300 gives the last bin its width and drops the line to the axis.
        s.points.push_back({width * static_cast<double>(bins.size()), 0});
        maxScore = std::max(maxScore, width * static_cast<double>(bins.size()));
        // The speed step each round ran at, with the median time the runs reached it.
        for (const json& round : p["rounds"]) {
            // Both charts take x from the stored round number, not from the index, so the list
            // need not begin at round 0 or be without gaps.
            v.points.push_back({round["round"].get<double>(), round["speedStep"].get<double>()});
            w.points.push_back({round["round"].get<double>(), round["medianSeconds"].get<double>()});
            maxSpeed = std::max(maxSpeed, round["speedStep"].get<double>());
            maxWhen = std::max(maxWhen, round["medianSeconds"].get<double>());
        }
        byTime.push_back(std::move(t));
        byRound.push_back(std::move(r));
        scores.push_back(std::move(s));
        speed.push_back(std::move(v));
        when.push_back(std::move(w));
    }
    std::ostringstream h;
    h << "<!DOCTYPE html><html lang='en'><head><meta charset='utf-8'><title>Tumbra lab report</title><style>"
         "body{font-family:sans-serif;margin:24px;color:#222;max-width:1100px}"
         "table{border-collapse:collapse;margin:8px 0 20px}td,th{border:1px solid #bbb;padding:3px 8px;"
         "font-size:13px;text-align:right}td:first-child,th:first-child{text-align:left}"
         "h2{margin-top:28px}svg{margin:6px 12px 6px 0}</style></head><body>";
    h << "<h1>Tumbra lab report</h1><p>" << summary["lab"]["runsPerPersona"].get<int>()
      << " runs a persona, each a new player's first run from a fresh game scene, seeds from "
      << summary["lab"]["firstSeed"].get<uint64_t>() << ", capped at " << Num(summary["lab"]["capSeconds"], 0)
      << " s of game time.</p>";
    // Only a pointer is tested, so the caller chooses the form of the page; a content without a
    // recorded folder shows as "?".
    if (comparison) {
        h << "<h2>Two contents compared</h2><p>A: " << Escape((*comparison)["a"].value("content", "?"))
          << "<br>B: " << Escape((*comparison)["b"].value("content", "?"))
          << " (the pictures below are B's; A's report is a/report.html)</p>" << CompareTable(*comparison);
    }
    h << "<h2>At a glance</h2><table><tr><th>persona</th><th>runs</th><th>median first death (of the runs "
         "with one)</th>"
         "<th>alive at 15 s</th><th>alive at 30 s</th><th>median score</th><th>coins taken</th>"
         "<th>computer runners alive at a death</th><th>speed step (median)</th></tr>";
    for (const json& p : personas)
        h << PersonaFigures(p);
    h << "</table><h2>Survival</h2>";
    // Survival is a share, so its axis is fixed at 1 and the two survival charts can be compared
    // by eye. The score, speed and round-time charts below get some headroom above their largest
    // value instead.
    h << LineChart("Survival against time", "game seconds since play", "share of runs without a death",
                   byTime, lastSecond, 1);
    h << LineChart("Survival against round", "round", "share of runs without a death", byRound, maxRound, 1);
    h << "<h2>Scores</h2>"
      << LineChart("Score distribution", "score", "share of runs", scores, maxScore, maxShare * 1.1);
    h << "<h2>Speed steps over rounds</h2>"
      << LineChart("Speed step a round runs at", "round", "speed step", speed, maxRound, maxSpeed + 1)
      << LineChart("When each round begins", "round", "median game seconds since play", when, maxRound,
                   maxWhen * 1.05);
    h << "<h2>Deaths per stage and hazard</h2>";
    // A table for each persona, because the hazard columns and the order of the stages come from
    // that persona's own deaths.
    for (const json& p : personas)
        h << "<h3>" << Escape(p["persona"]["name"].get<std::string>()) << "</h3>" << HeatTable(p);
    h << "<h2>Items and survival</h2>" << ItemTable(personas);
    h << "</body></html>\n";
    return h.str();
}

// The same comparison as CompareTable in one line of text a persona. Names are not escaped, since
// this is plain text, so the result must not be pasted into the page as it is.
std::string CompareText(const json& comparison) {
    std::ostringstream t;
    for (const json& p : comparison["personas"]) {
        const json& s = p["survival30s"];
        const json& m = p["medianScore"];
        t << p["persona"].get<std::string>() << ": survival at 30 s " << Num(s["a"].get<double>() * 100, 1)
          << " % -> " << Num(s["b"].get<double>() * 100, 1) << " % ("
          << Num(s["difference"].get<double>() * 100, 1) << " points, 95 % ["
          << Num(s["interval95"][0].get<double>() * 100, 1) << ", "
          << Num(s["interval95"][1].get<double>() * 100, 1) << "], p " << Num(s["p"].get<double>(), 3)
          << "); median score " << Num(m["a"].get<double>(), 0) << " -> " << Num(m["b"].get<double>(), 0)
          << " (95 % [" << Num(m["interval95"][0].get<double>(), 0) << ", "
          << Num(m["interval95"][1].get<double>(), 0) << "])";
        for (const char* side : {"a", "b"}) {
            const json& d = p["deadliestStage"][side];
            // No deadliest stage on this side means that its part of the line is left out, where
            // the HTML table writes "none".
            if (d.is_null()) continue;
            t << "; deadliest in " << side << ": " << d["stage"].get<std::string>();
        }
        t << "\n";
    }
    return t.str();
}

} // namespace tumbra_lab
