#pragma once
// Helper::DeepCopy, apart from Helper.h because it goes through JSON.
#include "util/FieldJson.h"
#include "util/Helper.h"

namespace Korvel {

template <FieldRecord R> R Helper::DeepCopy(const R& copied) {
    R copy;
    FieldReader reader;
    reader.Read(ToJson(copied), "", copy);
    return copy;
}

} // namespace Korvel
