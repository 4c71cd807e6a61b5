/*
 * Looks the toast up at each confirmation, inactive ones included since a finished toast hides,
 * and falls back to the base sheet's confirmation without one.
 */
#include "ui/ToastShareSheet.h"

#include "engine/scene/SceneManager.h"
#include "ui/ToastMessage.h"

namespace Korvel::Tumbra {

void ToastShareSheet::Confirm(const std::string& notice) {
    if (ToastMessage* toast = engine::SceneManager::Instance().FindObjectOfType<ToastMessage>(true))
        toast->Show(notice);
    else
        ShareSheet::Confirm(notice);
}

} // namespace Korvel::Tumbra
