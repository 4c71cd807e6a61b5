/*
 * Indexes the popups below it by object name and tracks which are open. Opening and closing are
 * only requests to a popup: the popup reports back through the handlers added in Awake, and an
 * entry is pushed solely from OnOpenedPopup. A popup opened or closed directly is therefore
 * tracked too.
 */
#include "ui/PopupController.h"

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"

namespace Korvel::Tumbra {

std::string PopupController::OutOfOrderCloseText(const std::string& closing, const std::string& top) {
    return "현재 가장 위에 있는 팝업이 종료되지 않고 다른 팝업이 먼저 종료되려고합니다. 확인 "
           "부탁드립니다.\n닫히려는 "
           "팝업: " +
           closing + "\n닫혀야하는 팝업: " + top;
}

void PopupController::Awake() {
    popupDictionary.clear();
    openedPopupStack.clear();
    // The argument true takes in inactive popups as well, which is needed because a closed popup
    // is an inactive object.
    for (PopUp* popup : gameObject().GetComponentsInChildren<PopUp>(true)) {
        const std::string& name = popup->gameObject().name();
        if (popupDictionary.contains(name)) {
            // Opening by name could only ever reach one of them: keep the first, say so, and put the
            // second away, since it would stay on screen with a close button wired to nothing.
            engine::Log::Error("PopupController " + gameObject().name() + ": a second popup is named \"" +
                               name + "\"; it cannot be opened by name and is deactivated");
            popup->gameObject().SetActive(false);
            continue;
        }
        popup->Init();
        // The handlers hold this controller by plain pointer, so a popup must not report after the
        // controller is gone.
        popup->AddOnOpened([this](PopUp& p) { OnOpenedPopup(p); });
        popup->AddOnClosed([this](PopUp& p) { OnClosedPopup(p); });
        popupDictionary.emplace(name, engine::Ref<PopUp>(popup));
    }
}

void PopupController::OpenPopUp(const std::string& popUpName, const ValuePairs& valuePairs) {
    PopupValues values;
    for (const auto& [name, value] : valuePairs) {
        // emplace keeps the existing entry: "duration" given as 1 and then as 2 stays 1.
        if (!values.emplace(name, value).second)
            engine::Log::Warning("OpenPopUp " + popUpName + ": parameter \"" + name +
                                 "\" given twice; the first counts");
    }
    auto it = popupDictionary.find(popUpName);
    if (it == popupDictionary.end()) return;
    // The map lives only for this call, so a popup has to copy what it wants to keep. An unknown
    // name or a destroyed popup opens nothing.
    if (PopUp* popup = it->second.Get()) popup->OpenPopUp(&values);
}

PopUp* PopupController::GetPopUp(const std::string& popUpType) const {
    auto it = popupDictionary.find(popUpType);
    return it == popupDictionary.end() ? nullptr : it->second.Get();
}

// True means that a popup was asked to close, not that it has closed. It stays on the stack until
// it reports, so a call during its closing animation returns true again.
bool PopupController::ClosePopUp() {
    PopUp* top = TopActivePopup();
    if (!top) return false;
    top->ClosePopUp(nullptr);
    return true;
}

void PopupController::ClosePopupAll() {
    while (!openedPopupStack.empty()) {
        PopUp* top = openedPopupStack.back().Get();
        if (!top) {
            openedPopupStack.pop_back(); // destroyed while open: nothing left to close
            continue;
        }
        // Closing from the top down means each popup is the top one when it reports, and
        // OnClosedPopup then pops it without an error.
        top->ImmediatelyClosePopup();
        // A popup that did not report its close would hold the loop for ever.
        if (!openedPopupStack.empty() && openedPopupStack.back().Get() == top) {
            engine::Log::Warning("Popup " + top->gameObject().name() + " did not report its close");
            openedPopupStack.pop_back();
        }
    }
}

PopUp* PopupController::TopActivePopup() const {
    return openedPopupStack.empty() ? nullptr : openedPopupStack.back().Get();
}

std::vector<PopUp*> PopupController::OpenedPopups() const {
    std::vector<PopUp*> out;
    // Destroyed popups are left out, so the result can be shorter than the stack.
    for (const auto& p : openedPopupStack)
        if (p) out.push_back(p.Get());
    return out;
}

void PopupController::OnOpenedPopup(PopUp& popup) {
    // The index is the stack's size before the push: the first open popup gets 0, the next 1, and
    // so lies over the first.
    popup.transform().SetSiblingIndex(static_cast<int>(openedPopupStack.size()));
    openedPopupStack.emplace_back(&popup);
}

void PopupController::OnClosedPopup(PopUp& popup) {
    if (openedPopupStack.empty()) {
        engine::Log::Warning("Popup " + popup.gameObject().name() + " closed while no popup was open");
        return;
    }
    PopUp* top = openedPopupStack.back().Get();
    // With A and then B open, B's close pops B and leaves A on top; A reporting first ends in the
    // error below.
    if (top == &popup) {
        openedPopupStack.pop_back();
        return;
    }
    engine::Log::Error(
        OutOfOrderCloseText(popup.gameObject().name(), top ? top->gameObject().name() : "(destroyed)"));
}

} // namespace Korvel::Tumbra
