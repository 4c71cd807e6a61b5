/*
 * Lists the kinds of sign-in as pairs of name and number and hands the list to KORVEL_ENUM to
 * declare SignInType.
 */
#pragma once
#include <cstdint>

#include "util/EnumTraits.h"

namespace Korvel {

// How the player last signed in, as stored on the device. Apple sign-ins are recorded as Google.
#define KORVEL_SIGN_IN_TYPE(X)                                                                               \
    X(Unknown, 0)                                                                                            \
    X(SignedOut, 1)                                                                                          \
    X(Guest, 2)                                                                                              \
    X(Facebook, 3)                                                                                           \
    X(GooglePlay, 4)                                                                                         \
    X(Email, 5)                                                                                              \
    X(GameCenter, 6)                                                                                         \
    X(Google, 7)
// A new kind needs a number not yet in the list, such as 8. Leave the existing pairs as they are,
// because a value stored on a device earlier is read back by them.
KORVEL_ENUM(SignInType, KORVEL_SIGN_IN_TYPE)

} // namespace Korvel
