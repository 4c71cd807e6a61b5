/*
 * Turns a query's ordering, bounds and limits into name and value pairs in the form
 * DatabaseReference::RestUrl accepts. Values are JSON text but not yet percent-encoded; that is
 * left to RestUrl, so escaping them here would encode them twice.
 */
#include "cloud/DatabaseQuery.h"

namespace Korvel {

std::vector<std::pair<std::string, std::string>> DatabaseQuery::Parameters() const {
    std::vector<std::pair<std::string, std::string>> out;
    switch (order) {
    case Order::None:
        break;
    case Order::Key:
        out.emplace_back("orderBy", "\"$key\"");
        break;
    case Order::Value:
        out.emplace_back("orderBy", "\"$value\"");
        break;
    case Order::Priority:
        out.emplace_back("orderBy", "\"$priority\"");
        break;
    case Order::Child:
        // Dumping the path as JSON adds the quotes and escapes any inside it: level becomes
        // "level".
        out.emplace_back("orderBy", nlohmann::json(childPath).dump());
        break;
    }
    if (startAt) out.emplace_back("startAt", startAt->dump());
    if (endAt) out.emplace_back("endAt", endAt->dump());
    if (equalTo) out.emplace_back("equalTo", equalTo->dump());
    if (limitToFirst) out.emplace_back("limitToFirst", std::to_string(*limitToFirst));
    if (limitToLast) out.emplace_back("limitToLast", std::to_string(*limitToLast));
    return out;
}

} // namespace Korvel
