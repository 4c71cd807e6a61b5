/*
 * Looks up the scene's run controls through their shared interface slot.
 */
#include "ui/RunControls.h"

#include "core/InterfaceSlot.h"

namespace Korvel::Tumbra {

RunControls* RunControls::Find() {
    return detail::InterfaceSlot<RunControls>::Find();
}

} // namespace Korvel::Tumbra
