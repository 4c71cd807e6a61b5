#pragma once
// Floating-point numbers to and from text, the same on every platform: the shortest text that reads
// back as the same number, and the reading of a whole text as a number in the C locale. The browser
// toolchain's libc++ has std::to_chars and std::from_chars for integers only.
#include <string>
#include <string_view>

namespace engine {

std::string ShortestText(double value);

// The whole text is one decimal number ("1.5", "-2e3"); no blanks, no "+", no hexadecimal.
bool ParseWholeFloat(std::string_view text, float& out);

} // namespace engine
