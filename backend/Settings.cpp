/*
 * Turns JSON settings files into one checked Settings value and writes such a value back as JSON.
 * LoadLayers reads each file, refuses unknown keys, makes the paths absolute and merges the files
 * in order; FromJson then fills the fields from the merged document and ends with Check, which
 * holds the ranges and the rules between fields. Problems these steps look for are thrown as
 * SettingsError, worded for whoever edits the file. A key has to be known in several places at
 * once: the lists of accepted keys, the reading in FromJson and the writing in ToJson.
 */
#include "backend/Settings.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <type_traits>

#include "backend/auth/AuthService.h"
#include "backend/db/Validation.h"
#include "common/DataFolder.h"

namespace tumbra::backend {

using nlohmann::json;

namespace {

// An absent key leaves the target untouched, so whatever the caller put there beforehand is the
// default. A present null is not the same as absent: it fails the conversion and is reported as
// the wrong type.
template <typename T> void Read(const json& document, const char* name, T& target) {
    auto it = document.find(name);
    if (it == document.end()) return;
    // json's conversion would turn -1 into the largest size, which lifts the limit instead of refusing it.
    if constexpr (std::is_unsigned_v<T> && !std::is_same_v<T, bool>) {
        // Parsed text gives non-negative whole numbers the unsigned kind, but a document built in
        // code from a plain int holds the signed kind, so that is accepted too when it is at least
        // 0. For an unsigned target -1 and 1.5 are both refused here.
        if (!it->is_number_unsigned() && !(it->is_number_integer() && it->get<std::int64_t>() >= 0))
            throw SettingsError(std::string("setting \"") + name + "\" is a whole number, not negative");
    }
    try {
        target = it->get<T>();
    } catch (const json::exception&) {
        throw SettingsError(std::string("setting \"") + name + "\" has the wrong type");
    }
}

// With base /srv/conf, "../store" becomes /srv/store. The ".." is folded in the text alone,
// without touching the disk, so the folder need not exist yet. An absolute path comes back exactly
// as written.
std::filesystem::path Resolve(const std::filesystem::path& base, const std::string& path) {
    std::filesystem::path p(path);
    return p.is_absolute() ? p : (base / p).lexically_normal();
}

// Every rate-limit setting, once: this table reads them, prints them and knows their keys, so a
// new limit is one row.
struct RateLimitField {
    const char* name;
    RateLimit RateLimitSettings::*bucket; // {"perMinute": n, "burst": n}; or null, and
    int RateLimitSettings::*count;        // a number of password checks at once
};
// Each row sets exactly one of the two member pointers. ReadRateLimits and RateLimitsJson test
// bucket and, when it is null, use count without a test, so a row with both null would be
// undefined behaviour.
constexpr RateLimitField kRateLimitFields[] = {
    {"signInPerAddress", &RateLimitSettings::signInPerAddress, nullptr},
    {"signInPerAccount", &RateLimitSettings::signInPerAccount, nullptr},
    {"signUpPerAddress", &RateLimitSettings::signUpPerAddress, nullptr},
    {"writesPerAddress", &RateLimitSettings::writesPerAddress, nullptr},
    {"writesPerAccount", &RateLimitSettings::writesPerAccount, nullptr},
    {"analyticsPerAddress", &RateLimitSettings::analyticsPerAddress, nullptr},
    {"analyticsPerInstance", &RateLimitSettings::analyticsPerInstance, nullptr},
    {"passwordChecks", nullptr, &RateLimitSettings::passwordChecks},
    {"passwordChecksFirst", nullptr, &RateLimitSettings::passwordChecksFirst},
};

// Built from the table, so the names accepted and the names read cannot drift apart.
std::set<std::string> RateLimitKeys() {
    std::set<std::string> keys;
    for (const RateLimitField& field : kRateLimitFields)
        keys.insert(field.name);
    return keys;
}

// Unlike the rate limits, the quotas have no table: a new one is added here, in FromJson and in
// ToJson.
const std::set<std::string> kQuotaKeys = {"writeBytes", "userBytes", "instanceBytes", "totalBytes"};

// Checks one level of names inside a nested object. FromJson relies on the refusal of non-objects
// here: it reads rateLimits and quotas only when they are objects, so a number or a list in their
// place would otherwise be passed over silently.
void RefuseUnknownMembers(const json& document, const char* name, const std::set<std::string>& known) {
    auto object = document.find(name);
    if (object == document.end() || object->is_null()) return;
    if (!object->is_object()) throw SettingsError(std::string("setting \"") + name + "\" is an object");
    for (auto it = object->begin(); it != object->end(); ++it) {
        if (!known.count(it.key()))
            throw SettingsError(std::string(name) + ": unknown setting \"" + it.key() + "\"");
    }
}

// {"perMinute": 10, "burst": 5}; absent or null: off.
void ReadRateLimit(const json& limits, const char* name, RateLimit& target) {
    auto it = limits.find(name);
    if (it == limits.end() || it->is_null()) return;
    if (!it->is_object())
        throw SettingsError(std::string("rateLimits.") + name + " is {\"perMinute\": n, \"burst\": n}");
    // Each half is optional: {"perMinute": 10} sets the rate and leaves burst at the value the
    // target already had.
    Read(*it, "perMinute", target.perMinute);
    Read(*it, "burst", target.burst);
    // Tested after both reads, so the message can name the limit these two belong to; Read itself
    // only knows the inner key.
    if (target.perMinute < 0 || target.burst < 0)
        throw SettingsError(std::string("rateLimits.") + name + " is not negative");
}

void ReadRateLimits(const json& limits, RateLimitSettings& target) {
    for (const RateLimitField& field : kRateLimitFields) {
        // The member pointer picks the field of target that this row stands for;
        // target.*field.bucket groups as target.*(field.bucket).
        if (field.bucket)
            ReadRateLimit(limits, field.name, target.*field.bucket);
        else
            Read(limits, field.name, target.*field.count);
    }
}

// The reverse of ReadRateLimits. Both halves of a bucket are written even when they are at their
// defaults, so reading the result back gives the same limits.
json RateLimitsJson(const RateLimitSettings& limits) {
    json written = json::object();
    for (const RateLimitField& field : kRateLimitFields) {
        if (field.bucket) {
            const RateLimit& bucket = limits.*field.bucket;
            // A braced list whose items are all pairs starting with a string becomes a JSON
            // object, here {"perMinute": n, "burst": n}, not a list of lists.
            written[field.name] = {{"perMinute", bucket.perMinute}, {"burst", bucket.burst}};
        } else {
            written[field.name] = limits.*field.count;
        }
    }
    return written;
}

// A misspelt key would otherwise be ignored and its setting silently left at the default.
void RefuseUnknownKeys(const json& document) {
    // Has to match what FromJson reads. A key read there but missing here is refused before it is
    // reached; a key listed here but not read there would be accepted and have no effect.
    static const std::set<std::string> kKeys = {"bind",
                                                "port",
                                                "dataDir",
                                                "apiKey",
                                                "operatorToken",
                                                "idTokenLifetimeSeconds",
                                                "maxBodyBytes",
                                                "maxStreams",
                                                "anonymousStreamShare",
                                                "threads",
                                                "streamKeepAliveSeconds",
                                                "headerTimeoutSeconds",
                                                "idleTimeoutSeconds",
                                                "maxHeaderBytes",
                                                "maxHeaderCount",
                                                "maxConnections",
                                                "maxConnectionsPerAddress",
                                                "addressBytesInFlight",
                                                "memoryBudgetBytes",
                                                "maxStreamsPerAccount",
                                                "maxStreamsPerAddress",
                                                "maxQueuedEventBytes",
                                                "queriesPerAddress",
                                                "analyticsDir",
                                                "analyticsMaxBytes",
                                                "logLevel",
                                                "defaultNs",
                                                "sync",
                                                "instances",
                                                "rateLimits",
                                                "quotas",
                                                "serveWeb",
                                                "webDir"};
    static const std::set<std::string> kInstanceKeys = {
        "ns", "rules", "maxStreams", "anonymousStreamShare", "accountRecords", "board"};
    // Asking an iterator for its key is only allowed on an object, so callers make sure the
    // document is one first, as ReadDocument and FromJson do.
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (!kKeys.count(it.key())) throw SettingsError("unknown setting \"" + it.key() + "\"");
    }
    RefuseUnknownMembers(document, "rateLimits", RateLimitKeys());
    RefuseUnknownMembers(document, "quotas", kQuotaKeys);
    // RefuseUnknownMembers looked at the names of the limits only; this goes one level deeper, so
    // that a misspelt "perMinutes" inside a bucket is caught too.
    if (auto limits = document.find("rateLimits"); limits != document.end() && limits->is_object()) {
        for (auto entry = limits->begin(); entry != limits->end(); ++entry) {
            // The password check counts are plain numbers with no members to look at. A bucket of
            // the wrong shape also passes here and is refused by ReadRateLimit.
            if (!entry->is_object()) continue;
            for (auto it = entry->begin(); it != entry->end(); ++it) {
                if (it.key() != "perMinute" && it.key() != "burst")
                    throw SettingsError("rateLimits." + entry.key() + ": unknown setting \"" + it.key() +
                                        "\"");
            }
        }
    }
    auto instances = document.find("instances");
    // A wrong type is left for FromJson to report, since this function judges names only.
    if (instances == document.end() || !instances->is_object()) return;
    for (auto entry = instances->begin(); entry != instances->end(); ++entry) {
        // Skipping non-objects also lets a null entry through, which a later file can use to
        // remove an instance that an earlier one defined.
        if (!entry->is_object()) continue;
        for (auto it = entry->begin(); it != entry->end(); ++it) {
            if (!kInstanceKeys.count(it.key()))
                throw SettingsError("instance \"" + entry.key() + "\": unknown setting \"" + it.key() + "\"");
        }
    }
}

json ReadDocument(const std::filesystem::path& file) {
    std::ifstream in(file);
    if (!in) throw SettingsError("cannot read settings file " + file.string());
    std::stringstream text;
    // An empty file leaves the text empty, which then fails to parse and is reported as not valid
    // JSON.
    text << in.rdbuf();
    // The last two arguments turn off exceptions, so a syntax error comes back as a discarded
    // value, and let the file contain comments.
    json document = json::parse(text.str(), nullptr, false, true);
    if (document.is_discarded()) throw SettingsError(file.string() + ": not valid JSON");
    if (!document.is_object()) throw SettingsError(file.string() + ": the settings are a JSON object");
    return document;
}

// Relative paths of a file are taken from the file's folder, before another file layers over it.
void ResolvePaths(json& document, const std::filesystem::path& baseDir) {
    // An empty string is left alone because joining it to the base would turn it into the base
    // folder itself. FromJson takes empty as not set, so a later file can write "" to drop an
    // earlier file's folder and return to the default. A new path setting belongs in this list, or
    // it would be taken from the working directory.
    for (const char* folder : {"dataDir", "analyticsDir", "webDir"}) {
        if (auto it = document.find(folder);
            it != document.end() && it->is_string() && !it->get_ref<const std::string&>().empty())
            *it = Resolve(baseDir, it->get<std::string>()).string();
    }
    auto instances = document.find("instances");
    if (instances == document.end() || !instances->is_object()) return;
    // The loop variable is a reference into the document, so the paths are rewritten in place.
    for (auto& entry : *instances) {
        if (!entry.is_object()) continue;
        if (auto rules = entry.find("rules");
            rules != entry.end() && rules->is_string() && !rules->get_ref<const std::string&>().empty())
            *rules = Resolve(baseDir, rules->get<std::string>()).string();
    }
}

} // namespace

// The base folder applies to paths that are still relative; after LoadLayers the ones ResolvePaths
// handles are already absolute. Repeats the key check so that a document passed in directly gets
// it as well.
Settings Settings::FromJson(const json& document, const std::filesystem::path& baseDir) {
    if (!document.is_object()) throw SettingsError("the settings are a JSON object");
    RefuseUnknownKeys(document);
    Settings settings;
    // Read as text first because the fields are paths and an enum. Staying empty means the key was
    // absent or blank, and the folders then keep their defaults.
    std::string dataDir, sync, webDir;
    Read(document, "bind", settings.bind);
    Read(document, "port", settings.port);
    Read(document, "dataDir", dataDir);
    Read(document, "apiKey", settings.apiKey);
    Read(document, "operatorToken", settings.operatorToken);
    Read(document, "idTokenLifetimeSeconds", settings.idTokenLifetimeSeconds);
    Read(document, "maxBodyBytes", settings.maxBodyBytes);
    Read(document, "maxStreams", settings.maxStreams);
    Read(document, "anonymousStreamShare", settings.anonymousStreamShare);
    Read(document, "threads", settings.threads);
    Read(document, "streamKeepAliveSeconds", settings.streamKeepAliveSeconds);
    Read(document, "headerTimeoutSeconds", settings.headerTimeoutSeconds);
    Read(document, "idleTimeoutSeconds", settings.idleTimeoutSeconds);
    Read(document, "maxHeaderBytes", settings.maxHeaderBytes);
    Read(document, "maxHeaderCount", settings.maxHeaderCount);
    Read(document, "maxConnections", settings.maxConnections);
    Read(document, "maxConnectionsPerAddress", settings.maxConnectionsPerAddress);
    Read(document, "addressBytesInFlight", settings.addressBytesInFlight);
    Read(document, "memoryBudgetBytes", settings.memoryBudgetBytes);
    Read(document, "maxStreamsPerAccount", settings.maxStreamsPerAccount);
    Read(document, "maxStreamsPerAddress", settings.maxStreamsPerAddress);
    Read(document, "maxQueuedEventBytes", settings.maxQueuedEventBytes);
    Read(document, "queriesPerAddress", settings.queriesPerAddress);
    std::string analyticsDir;
    Read(document, "analyticsDir", analyticsDir);
    if (!analyticsDir.empty()) settings.analyticsDir = Resolve(baseDir, analyticsDir);
    Read(document, "analyticsMaxBytes", settings.analyticsMaxBytes);
    Read(document, "logLevel", settings.logLevel);
    Read(document, "defaultNs", settings.defaultNs);
    Read(document, "sync", sync);
    Read(document, "serveWeb", settings.serveWeb);
    Read(document, "webDir", webDir);
    if (!dataDir.empty()) settings.dataDir = Resolve(baseDir, dataDir);
    if (!webDir.empty()) settings.webDir = Resolve(baseDir, webDir);
    // Absent or null keeps the default limits; any other non-object was refused by
    // RefuseUnknownKeys above.
    if (auto limits = document.find("rateLimits"); limits != document.end() && limits->is_object()) {
        ReadRateLimits(*limits, settings.rateLimits);
    }
    if (auto quotas = document.find("quotas"); quotas != document.end() && quotas->is_object()) {
        Read(*quotas, "writeBytes", settings.quotas.writeBytes);
        Read(*quotas, "userBytes", settings.quotas.userBytes);
        Read(*quotas, "instanceBytes", settings.quotas.instanceBytes);
        Read(*quotas, "totalBytes", settings.quotas.totalBytes);
    }
    // The match is exact, so "Full" is refused; absent and empty both mean normal.
    if (sync == "full")
        settings.sync = SyncMode::Full;
    else if (sync == "normal" || sync.empty())
        settings.sync = SyncMode::Normal;
    else
        throw SettingsError("setting \"sync\" is \"normal\" or \"full\"");
    if (auto it = document.find("instances"); it != document.end()) {
        if (!it->is_object()) throw SettingsError("setting \"instances\" is an object of instances by key");
        // The JSON object keeps its keys sorted, so instances end up in key order, not in the
        // order of the file.
        for (auto entry = it->begin(); entry != it->end(); ++entry) {
            if (!entry->is_object()) throw SettingsError("instance \"" + entry.key() + "\" is an object");
            InstanceSettings instance;
            instance.key = entry.key();
            // Without its own ns an instance is known by its key: "main": {"rules": "main.json"}
            // gets the ns "main".
            instance.ns = entry->value("ns", entry.key());
            std::string rules = entry->value("rules", "");
            if (rules.empty()) throw SettingsError("instance \"" + entry.key() + "\" names no rules file");
            instance.rulesFile = Resolve(baseDir, rules);
            // Read into a local first, so that the optional is set only when the key is present.
            // Unset means the server-wide value applies, as Check does with value_or, and ToJson
            // leaves the key out.
            if (entry->contains("maxStreams")) {
                int cap = 0;
                Read(*entry, "maxStreams", cap);
                instance.maxStreams = cap;
            }
            if (entry->contains("anonymousStreamShare")) {
                double share = 0;
                Read(*entry, "anonymousStreamShare", share);
                instance.anonymousStreamShare = share;
            }
            if (entry->contains("accountRecords")) {
                Read(*entry, "accountRecords", instance.accountRecords);
                // A path such as "users/$uid" passes and "users/all" is refused; one bad path
                // fails the whole load.
                for (const std::string& record : instance.accountRecords)
                    if (record.find("$uid") == std::string::npos)
                        throw SettingsError("instance \"" + entry.key() +
                                            "\": accountRecords paths hold $uid");
            }
            if (auto board = entry->find("board"); board != entry->end()) {
                const std::string where = "instance \"" + entry.key() + "\": board ";
                if (!board->is_object() || !board->contains("path"))
                    throw SettingsError(where + "is {\"path\": ..., \"maxRecords\": ...}");
                // Without maxRecords the field keeps its own default. The test below runs after
                // both reads, so it covers the default as well as a given value.
                Read(*board, "path", instance.boardPath);
                Read(*board, "maxRecords", instance.boardMaxRecords);
                // An empty boardPath is how ToJson recognises an instance without a board, so a
                // board that is present must not have one.
                if (instance.boardPath.empty() || instance.boardMaxRecords < 1)
                    throw SettingsError(where + "has a path and keeps at least one record");
            }
            settings.instances.push_back(std::move(instance));
        }
    }
    // Comes last because some rules compare fields with each other, such as defaultNs with the
    // list of instances.
    settings.Check();
    return settings;
}

// Goes through the layers with a single file, so relative paths and error messages work the same
// way for one file as for several.
Settings Settings::LoadFile(const std::filesystem::path& file) {
    return LoadLayers({file});
}

// Later files win over earlier ones.
Settings Settings::LoadLayers(const std::vector<std::filesystem::path>& files) {
    json merged = json::object();
    std::string names;
    for (const std::filesystem::path& file : files) {
        json document = ReadDocument(file);
        try {
            // Done for each file before merging, since afterwards nothing tells which file a
            // misspelt key came from.
            RefuseUnknownKeys(document);
        } catch (const SettingsError& error) {
            throw SettingsError(file.string() + ": " + error.what());
        }
        // Made absolute first because a bare "settings.json" has an empty parent path.
        ResolvePaths(document, std::filesystem::absolute(file).parent_path());
        // Objects merge member by member: {"quotas": {"writeBytes": 1, "userBytes": 2}} followed
        // by {"quotas": {"userBytes": 5}} gives 1 and 5. A null removes the member, which puts the
        // setting back to its default, and a list such as accountRecords is replaced whole.
        merged.merge_patch(document);
        names += (names.empty() ? "" : " over ") + file.string();
    }
    try {
        return FromJson(merged, std::filesystem::current_path());
    } catch (const SettingsError& error) {
        // A bad value may come from any layer, or from two that do not fit together, so the
        // message names them all.
        throw SettingsError(names + ": " + error.what());
    }
}

// Starts from the shipped file and overrides what differs in-process. Check ran inside LoadFile
// and does not run again, so an override added here must itself keep to the ranges.
Settings Settings::Embedded(const std::filesystem::path& dataDir) {
    Settings settings = LoadFile(DefaultSettingsFile());
    settings.bind = "127.0.0.1";
    // Port 0 lets the system choose a free port when the socket is bound.
    settings.port = 0;
    settings.dataDir = dataDir;
    // Replaces the shipped file's limits and quotas with the defaults of their types.
    settings.rateLimits = {};
    settings.quotas = {};
    settings.serveWeb = false;
    return settings;
}

// An unset and an empty variable both leave the loaded value in place. The loading functions here
// do not call this, and it does not run Check, so the token length rule covers a token from the
// environment only if the caller runs Check afterwards.
void Settings::ApplyEnvironment() {
    if (const char* key = std::getenv("TUMBRA_SERVER_API_KEY"); key && *key) apiKey = key;
    if (const char* token = std::getenv("TUMBRA_SERVER_OPERATOR_TOKEN"); token && *token)
        operatorToken = token;
}

// Throws at the first rule broken, so one problem is reported at a time. It changes nothing and
// can be run again after fields were altered.
void Settings::Check() const {
    if (port < 0 || port > 65535) throw SettingsError("port is 0 to 65535");
    if (bind.empty()) throw SettingsError("bind names no address");
    if (apiKey.empty()) throw SettingsError("apiKey must not be empty (it is in data/backend/settings.json)");
    // The message spells the bounds out as numbers, so it has to change together with the two
    // constants.
    if (idTokenLifetimeSeconds < kMinIdTokenLifetimeSeconds ||
        idTokenLifetimeSeconds > kMaxIdTokenLifetimeSeconds)
        throw SettingsError("idTokenLifetimeSeconds is 60 to 86400");
    if (maxBodyBytes < 1) throw SettingsError("maxBodyBytes is at least 1");
    if (threads < 1 || threads > 256) throw SettingsError("threads is 1 to 256");
    // Shared by the server-wide values and each instance's; where is the prefix that tells them
    // apart in the message.
    auto checkStreams = [](const std::string& where, int all, double share) {
        if (all < 0) throw SettingsError(where + "maxStreams is at least 0");
        // Written as "not inside the range" so that NaN is refused: every comparison with it is
        // false, and a test for below 0 or above 1 would let it through. The two timeouts below
        // use the same form.
        if (!(share >= 0 && share <= 1)) throw SettingsError(where + "anonymousStreamShare is 0 to 1");
    };
    checkStreams("", maxStreams, anonymousStreamShare);
    if (streamKeepAliveSeconds < 1) throw SettingsError("streamKeepAliveSeconds is at least 1");
    if (!(headerTimeoutSeconds >= 0.05 && headerTimeoutSeconds <= 3600))
        throw SettingsError("headerTimeoutSeconds is 0.05 to 3600");
    if (!(idleTimeoutSeconds >= 0.05 && idleTimeoutSeconds <= 86400))
        throw SettingsError("idleTimeoutSeconds is 0.05 to 86400");
    if (maxHeaderBytes < 1024 || maxHeaderBytes > (1u << 24))
        throw SettingsError("maxHeaderBytes is 1024 to 16777216");
    if (maxHeaderCount < 8 || maxHeaderCount > 10000) throw SettingsError("maxHeaderCount is 8 to 10000");
    if (maxConnections < 1) throw SettingsError("maxConnections is at least 1");
    if (maxConnectionsPerAddress < 1) throw SettingsError("maxConnectionsPerAddress is at least 1");
    // Below a few header's worth, no client could send a request at all.
    if (addressBytesInFlight < 65536) throw SettingsError("addressBytesInFlight is at least 65536");
    // One address may use its full allowance only if the total is at least as large. As the
    // allowance was just held to 65536 or more, this gives the budget the same floor.
    if (memoryBudgetBytes < addressBytesInFlight)
        throw SettingsError("memoryBudgetBytes is at least addressBytesInFlight");
    if (maxStreamsPerAccount < 1 || maxStreamsPerAddress < 1)
        throw SettingsError("maxStreamsPerAccount and maxStreamsPerAddress are at least 1");
    if (maxQueuedEventBytes < 65536) throw SettingsError("maxQueuedEventBytes is at least 65536");
    if (queriesPerAddress < 1) throw SettingsError("queriesPerAddress is at least 1");
    if (rateLimits.passwordChecks < 0 || rateLimits.passwordChecks > 256)
        throw SettingsError("rateLimits.passwordChecks is 0 (no bound) to 256");
    if (rateLimits.passwordChecksFirst < 0 || rateLimits.passwordChecksFirst > 256)
        throw SettingsError("rateLimits.passwordChecksFirst is 0 to 256");
    // The logger reads a name it does not know as "off", which would silence the server unasked.
    static const std::set<std::string> kLogLevels = {"trace", "debug", "info",     "warn", "warning",
                                                     "error", "err",   "critical", "off"};
    if (!kLogLevels.count(logLevel))
        throw SettingsError("logLevel is trace, debug, info, warn, error, critical or off");
    // Empty means no token and passes; one of 15 characters is refused.
    if (!operatorToken.empty() && operatorToken.size() < 16)
        throw SettingsError("operatorToken, when set, is at least 16 characters");
    // Keys and ns values are each unique on their own. Instances "a" and "b" that both give the ns
    // "x" are refused at "b", although their keys differ.
    std::set<std::string> keys, names;
    for (const InstanceSettings& instance : instances) {
        if (!CheckKey(instance.key) || instance.ns.empty())
            throw SettingsError("instance \"" + instance.key + "\" has a bad name");
        if (!keys.insert(instance.key).second || !names.insert(instance.ns).second)
            throw SettingsError("instance \"" + instance.key + "\" is listed twice");
        // An instance without its own values is tested with the server-wide ones, which passed
        // above, so only its own overrides can fail here.
        checkStreams("instance \"" + instance.key + "\": ", instance.maxStreams.value_or(maxStreams),
                     instance.anonymousStreamShare.value_or(anonymousStreamShare));
    }
    // The comparison is with ns, not with the key: an instance "main" with the ns "game" needs
    // defaultNs "game". With no instances at all, defaultNs is not tested.
    if (!instances.empty() && !names.count(defaultNs))
        throw SettingsError("defaultNs \"" + defaultNs + "\" is not among the instances");
}

// Uses the key names that FromJson reads. Folders and rules files are written as they were
// resolved, not as the file spelled them.
json Settings::ToJson(bool withSecrets) const {
    json instancesJson = json::object();
    for (const InstanceSettings& instance : instances) {
        json entry = {{"ns", instance.ns}, {"rules", instance.rulesFile.string()}};
        // Optional parts are written only when set, so an instance that follows the server-wide
        // value still does so when the result is read back.
        if (instance.maxStreams) entry["maxStreams"] = *instance.maxStreams;
        if (instance.anonymousStreamShare) entry["anonymousStreamShare"] = *instance.anonymousStreamShare;
        if (!instance.accountRecords.empty()) entry["accountRecords"] = instance.accountRecords;
        if (!instance.boardPath.empty())
            entry["board"] = {{"path", instance.boardPath}, {"maxRecords", instance.boardMaxRecords}};
        instancesJson[instance.key] = entry;
    }
    // An empty token stays empty, so the output still shows whether one is set. The mask has 8
    // characters, fewer than the 16 Check asks for, so masked output of a server with a token does
    // not load again.
    std::string token = operatorToken.empty() ? "" : (withSecrets ? operatorToken : "********");
    return {{"bind", bind},
            {"port", port},
            {"dataDir", dataDir.string()},
            {"apiKey", apiKey},
            {"operatorToken", token},
            {"idTokenLifetimeSeconds", idTokenLifetimeSeconds},
            {"maxBodyBytes", maxBodyBytes},
            {"maxStreams", maxStreams},
            {"anonymousStreamShare", anonymousStreamShare},
            {"threads", threads},
            {"streamKeepAliveSeconds", streamKeepAliveSeconds},
            {"headerTimeoutSeconds", headerTimeoutSeconds},
            {"idleTimeoutSeconds", idleTimeoutSeconds},
            {"maxHeaderBytes", maxHeaderBytes},
            {"maxHeaderCount", maxHeaderCount},
            {"maxConnections", maxConnections},
            {"maxConnectionsPerAddress", maxConnectionsPerAddress},
            {"addressBytesInFlight", addressBytesInFlight},
            {"memoryBudgetBytes", memoryBudgetBytes},
            {"maxStreamsPerAccount", maxStreamsPerAccount},
            {"maxStreamsPerAddress", maxStreamsPerAddress},
            {"maxQueuedEventBytes", maxQueuedEventBytes},
            {"queriesPerAddress", queriesPerAddress},
            {"analyticsDir", analyticsDir.string()},
            {"analyticsMaxBytes", analyticsMaxBytes},
            {"sync", sync == SyncMode::Full ? "full" : "normal"},
            {"logLevel", logLevel},
            {"defaultNs", defaultNs},
            {"instances", instancesJson},
            {"serveWeb", serveWeb},
            {"webDir", webDir.string()},
            {"rateLimits", RateLimitsJson(rateLimits)},
            {"quotas",
             {{"writeBytes", quotas.writeBytes},
              {"userBytes", quotas.userBytes},
              {"instanceBytes", quotas.instanceBytes},
              {"totalBytes", quotas.totalBytes}}}};
}

// Searches for the data folder by the file it must contain, then joins the same relative path to
// the folder found. A failed search becomes a SettingsError, so callers such as Embedded report it
// like any other settings problem.
std::filesystem::path DefaultSettingsFile() {
    const std::filesystem::path shipped = std::filesystem::path("backend") / "settings.json";
    common::Result<std::filesystem::path> folder = common::FindDataFolder(shipped);
    if (!folder) throw SettingsError(folder.Error().message);
    return *folder / shipped;
}

} // namespace tumbra::backend
