/*
 * Finds panels in a cached list and keeps a second list of those opened through it. The header's
 * templates pick a panel by dynamic_cast and pass it on as a BasePanel, so OpenFound and
 * CloseFound hold the shared work: the null case, the bookkeeping and the call to the panel. A
 * panel opened or closed directly bypasses the second list, which therefore tells what went
 * through the manager, not what is visible.
 */
#include "ui/UIManager.h"

#include <algorithm>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

#include "audio/HelperButton.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "util/Utils.h"

namespace Korvel::Tumbra {

using LogCategory = Utils::LogCategory;

std::string ShortTypeName(const std::type_info& type) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, or null on failure, so the owner must release it
    // with std::free and not delete. On failure the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : type.name();
    if (auto colon = name.rfind("::"); colon != std::string::npos) name = name.substr(colon + 2);
    return name;
}

void UIManager::Awake() {
    if (engine::Button* button = testButton.Get())
        button->onClick.AddListener([this] { OpenPanelByTypeName("TestPanel"); });
}

const std::vector<engine::Ref<BasePanel>>& UIManager::UIPanelList() {
    // A panel destroyed since the list was taken is no candidate any more.
    std::erase_if(uiPanelList, [](const engine::Ref<BasePanel>& p) { return !p; });
    // While one listed panel is alive the scene is not searched again, so a panel created later is
    // not found until then.
    if (!uiPanelList.empty()) return uiPanelList;
    for (BasePanel* panel : engine::SceneManager::Instance().FindObjectsOfType<BasePanel>(true))
        uiPanelList.emplace_back(panel);
    return uiPanelList;
}

BasePanel* UIManager::OpenFound(BasePanel* panel, const std::type_info& type, const std::any& data,
                                std::function<void()> done) {
    if (!panel) {
        Utils::MakeLog(LogCategory::WARNING, "Fail Open UI : " + ShortTypeName(type));
        return nullptr;
    }
    // Recorded before Open, so the panel already counts as opened while its Open runs; the check
    // keeps a second opening from listing it twice.
    if (!IsInOpenedList(panel)) openedPanelList.emplace_back(panel);
    panel->Open(data, std::move(done));
    return panel;
}

void UIManager::CloseFound(BasePanel* panel, const std::type_info& type, std::function<void()> done) {
    if (!panel) {
        Utils::MakeLog(LogCategory::WARNING, "Fail Close UI : " + ShortTypeName(type));
        return;
    }
    panel->Close(std::move(done));
    RemoveFromOpenedList(panel);
}

void UIManager::CloseAllPanel() {
    // The loop removes entries from openedPanelList, which would invalidate iterators into it, so
    // it walks a copy.
    auto copy = openedPanelList;
    for (const auto& panel : copy) {
        if (BasePanel* p = panel.Get()) p->Close();
        // An entry whose panel is gone skips Close but is still taken off the list.
        RemoveFromOpenedList(panel.Raw());
    }
}

BasePanel* UIManager::OpenPanelByTypeName(const std::string& typeName) {
    // Compares one exact class name, so unlike the templates it does not accept a derived panel
    // for its base's name.
    for (const auto& panel : UIPanelList())
        if (BasePanel* p = panel.Get(); p && typeName == p->TypeName()) {
            if (!IsInOpenedList(p)) openedPanelList.emplace_back(p);
            p->Open();
            return p;
        }
    Utils::MakeLog(LogCategory::WARNING, "Fail Open UI : " + typeName);
    return nullptr;
}

bool UIManager::IsInOpenedList(const BasePanel* panel) const {
    return std::any_of(openedPanelList.begin(), openedPanelList.end(),
                       [panel](const engine::Ref<BasePanel>& p) { return p.Raw() == panel; });
}

void UIManager::RemoveFromOpenedList(const BasePanel* panel) {
    auto it = std::find_if(openedPanelList.begin(), openedPanelList.end(),
                           [panel](const engine::Ref<BasePanel>& p) { return p.Raw() == panel; });
    if (it != openedPanelList.end()) openedPanelList.erase(it);
}

} // namespace Korvel::Tumbra
