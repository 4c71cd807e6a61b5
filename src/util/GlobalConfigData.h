#pragma once
// The settings asset of the log (data/GlobalConfigData.json, resource name "GlobalConfigData"): the
// global and per-category switches and the tag colour.
#include <mutex>
#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "util/Utils.h"

namespace Korvel {

struct LogCategoryData {
    bool isUse = false; // false switches the category off
    Utils::LogCategory logCategory = Utils::LogCategory::HIDDEN;
    bool isOnSimple = true;

    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("isUse", self.isUse);
        visit("logCategory", self.logCategory);
        visit("isOnSimple", self.isOnSimple);
    }
};

class GlobalConfigData;

class ConfigLog {
public:
    bool IsUseFirebaseLog() const { return isUseFirebaseLog; }
    // The setters take the settings lock: lines being written on other threads read these switches.
    void SetIsUseFirebaseLog(bool on);
    bool IsUseLogGlobal() const { return isUseLogGlobal; }
    void SetIsUseLogGlobal(bool on);
    bool IsUseLogCategoryList() const { return isUseLogCategoryList; }
    bool IsOnOverrideColor() const { return isOnOverrideColor; }
    engine::Color CategoryColor() const { return categoryColor; }
    engine::Color FuncColor() const { return funcColor; }
    engine::Color ClassColor() const { return classColor; }
    const std::vector<LogCategoryData>& LogCategoryList() const { return logCategoryList; }
    // The settings asset's Instance.
    static ::Korvel::GlobalConfigData* GlobalConfigData();

    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("isUseFirebaseLog", self.isUseFirebaseLog);
        visit("isUseLogGlobal", self.isUseLogGlobal);
        visit("isUseLogCategoryList", self.isUseLogCategoryList);
        visit("isOnOverrideColor", self.isOnOverrideColor);
        visit("categoryColor", self.categoryColor);
        visit("funcColor", self.funcColor);
        visit("classColor", self.classColor);
        visit("logCategoryList", self.logCategoryList);
    }

private:
    bool isUseFirebaseLog = true;
    bool isUseLogGlobal = true;
    bool isUseLogCategoryList = true;
    bool isOnOverrideColor = false;
    engine::Color categoryColor;
    engine::Color funcColor;
    engine::Color classColor;
    std::vector<LogCategoryData> logCategoryList;
};

class GlobalConfigData {
public:
    // Loaded on first use and kept; nullptr while the asset is missing or malformed, in which case the
    // log writes every line. A missing asset is looked for once, not at every line, until InitStatic.
    static GlobalConfigData* Instance();
    // Forgets the kept asset; the app calls it once at start, tests between cases.
    static void InitStatic();
    // InitStatic, then the asset loaded again; its problems (file, line and field) go to `problems`.
    static GlobalConfigData* Reload(std::vector<std::string>& problems);
    // Lines come from any thread: they read the settings under this lock, which the switches' setters
    // and InitStatic also take, so no line sees a half-made change or a freed asset.
    static std::mutex& Lock();
    // Instance for a caller that holds Lock().
    static GlobalConfigData* InstanceLocked();

    ::Korvel::ConfigLog& ConfigLog() { return configLog; }
    const ::Korvel::ConfigLog& ConfigLog() const { return configLog; }

    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("configLog", self.configLog);
    }

private:
    ::Korvel::ConfigLog configLog;
};

} // namespace Korvel
