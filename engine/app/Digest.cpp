/*
 * Finishes a SHA-256 computation as hexadecimal text, with Of as the one-call form.
 */
#include "engine/app/Digest.h"

namespace engine {

std::string Digest::Hex() {
    const Sha256Bytes bytes = sha_.Finish();
    return HexOf(bytes.data(), bytes.size());
}

std::string Digest::Of(std::string_view bytes) {
    Digest d;
    d.Add(bytes);
    return d.Hex();
}

} // namespace engine
