/*
 * Looks up the RunnerFlow through its InterfaceSlot for callers.
 */
#include "runners/RunnerFlow.h"

#include "core/InterfaceSlot.h"

namespace Korvel::Tumbra {

RunnerFlow* RunnerFlow::Find() {
    return detail::InterfaceSlot<RunnerFlow>::Find();
}

} // namespace Korvel::Tumbra
