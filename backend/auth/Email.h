#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tumbra::backend {

// The one spelling of an e-mail address that accounts are keyed by: NFC, in Unicode lower case, so
// that "Ä@x" and "ä@x", or a composed and a decomposed "é", name one account. nullopt for text that
// is not UTF-8, that holds control, format (zero-width, bidirectional), space or unassigned
// characters, which would let two addresses that look alike name two accounts, or that is not
// shaped like an address.
std::optional<std::string> NormalizeEmail(std::string_view raw);

} // namespace tumbra::backend
