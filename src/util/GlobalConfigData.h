#pragma once
// The settings asset of the log (data/GlobalConfigData.json, resource name "GlobalConfigData"): the
// global and per-category switches and the tag colour. The log is the process's; its settings are
// each world's, read from that world's content, and a line is written under the settings of the
// world current on its thread.
#include <string>
#include <vector>

#include "common/Result.h"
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
    void SetIsUseFirebaseLog(bool on) { isUseFirebaseLog = on; }
    bool IsUseLogGlobal() const { return isUseLogGlobal; }
    void SetIsUseLogGlobal(bool on) { isUseLogGlobal = on; }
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
    // The current world's, loaded on its first use and kept; nullptr while the asset is missing or
    // malformed, or when no world is current, in which case the log writes every line. A missing
    // asset is looked for once, not at every line, until InitStatic.
    static GlobalConfigData* Instance();
    // Forgets the current world's kept asset (tests between cases).
    static void InitStatic();
    // InitStatic, then the asset loaded again; fails with its problems (file, line and field), one a
    // line.
    static common::Status Reload();

    ::Korvel::ConfigLog& ConfigLog() { return configLog; }
    const ::Korvel::ConfigLog& ConfigLog() const { return configLog; }

    template <class Self, class V> static void VisitFields(Self& self, V&& visit) {
        visit("configLog", self.configLog);
    }

private:
    ::Korvel::ConfigLog configLog;
};

} // namespace Korvel
