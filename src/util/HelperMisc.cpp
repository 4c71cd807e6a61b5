// Helper: geometry, hierarchy, the 64-bit tween, containers' support, encodings and cancellation.
#include <cctype>
#include <charconv>
#include <vector>

#include "engine/log/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/task/Cancellation.h"
#include "engine/tween/Tween.h"
#include "util/Helper.h"
#include "util/Utf8.h"

namespace Korvel {

// Gathers independent static helpers that keep no state between calls: distance tests, a hierarchy
// path, a tween over 64-bit integers, text encodings, cancellation sources, and the trimming,
// number parsing and error logging that the enumeration templates in the class header rely on.
// Apart from the plain copy for a UTF-8 target, the encoding functions walk the input one decoded
// character at a time and replace an undecodable byte with U+FFFD. Replacing a cancellation source
// goes through the cancelling helper first, so the old one is disposed before it is dropped.
void Helper::LogError(const std::string& line) {
    engine::Log::Error(line);
}

// Compares squares, which avoids a square root; a distance equal to targetDist is not over, and a
// negative targetDist acts like its magnitude.
bool Helper::IsOverDistance(engine::Vec2 pos1, engine::Vec2 pos2, float targetDist) {
    return (pos1 - pos2).SqrMagnitude() > targetDist * targetDist;
}

bool Helper::IsOverDistance(engine::Vec2 pos1, engine::Vec2 pos2, engine::Vec2 comparedPos1,
                            engine::Vec2 comparedPos2) {
    return (pos1 - pos2).SqrMagnitude() > (comparedPos1 - comparedPos2).SqrMagnitude();
}

std::string Helper::GetHierarchyPath(const engine::Transform& targetTransform) {
    std::vector<const engine::Transform*> chain;
    // Collected from the object up to its root, then read backwards below so that the root's name
    // comes first.
    for (const engine::Transform* t = &targetTransform; t; t = t->parent())
        chain.push_back(t);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->gameObject().name();
    }
    return path;
}

engine::Tween Helper::DOVirtualLong(int64_t from, int64_t to, float duration,
                                    std::function<void(int64_t)> onVirtualUpdate) {
    // Both lambdas share this heap value because the tween goes on calling them after this
    // function has returned.
    auto value = std::make_shared<int64_t>(from);
    return engine::Tweens::To([value] { return *value; },
                              [value, fn = std::move(onVirtualUpdate)](int64_t v) {
                                  *value = v;
                                  if (fn) fn(v);
                              },
                              to, duration);
}

std::string Helper::GetVerString() {
    return TUMBRA_VERSION;
}

std::vector<uint8_t> Helper::ConvertToByteArray(std::string_view data, TextEncoding encoding) {
    std::vector<uint8_t> out;
    // UTF-8 input is returned byte for byte, without being checked for malformed sequences.
    if (encoding == TextEncoding::UTF8) return std::vector<uint8_t>(data.begin(), data.end());
    for (size_t i = 0; i < data.size();) {
        char32_t cp = 0;
        int n = Utf8::Decode(data, i, cp);
        if (n < 0) {
            cp = 0xFFFD;
            // Step over one byte so that the loop moves on and decoding resumes at the next byte.
            n = 1;
        }
        i += static_cast<size_t>(n);
        switch (encoding) {
        case TextEncoding::ASCII:
            out.push_back(cp < 0x80 ? static_cast<uint8_t>(cp) : '?');
            break;
        case TextEncoding::Unicode:
        case TextEncoding::BigEndianUnicode: {
            auto push16 = [&](uint16_t u) {
                uint8_t lo = static_cast<uint8_t>(u & 0xFF), hi = static_cast<uint8_t>(u >> 8);
                if (encoding == TextEncoding::Unicode) {
                    out.push_back(lo);
                    out.push_back(hi);
                } else {
                    out.push_back(hi);
                    out.push_back(lo);
                }
            };
            if (cp >= 0x10000) {
                // Surrogate pair: U+1F600 gives v = 0xF600, so the halves are 0xD83D and 0xDE00;
                // little endian writes them as 3D D8 00 DE.
                char32_t v = cp - 0x10000;
                push16(static_cast<uint16_t>(0xD800 + (v >> 10)));
                push16(static_cast<uint16_t>(0xDC00 + (v & 0x3FF)));
            } else {
                push16(static_cast<uint16_t>(cp));
            }
            break;
        }
        case TextEncoding::UTF32:
            // Lowest byte first, so U+0041 becomes 41 00 00 00.
            for (int b = 0; b < 4; ++b)
                out.push_back(static_cast<uint8_t>((cp >> (8 * b)) & 0xFF));
            break;
        case TextEncoding::UTF8:
            break;
        }
    }
    return out;
}

std::string Helper::ConvertToString(const std::vector<uint8_t>& data) {
    std::string_view bytes(reinterpret_cast<const char*>(data.data()), data.size());
    std::string out;
    out.reserve(data.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        int n = Utf8::Decode(bytes, i, cp);
        if (n < 0) {
            Utf8::Append(out, 0xFFFD);
            ++i;
        } else {
            out.append(bytes.substr(i, static_cast<size_t>(n)));
            i += static_cast<size_t>(n);
        }
    }
    return out;
}

void Helper::CreateCancellationTokenSourceSafe(std::unique_ptr<engine::CancellationTokenSource>& cts) {
    if (cts) CancelAsyncSafe(cts);
    cts = std::make_unique<engine::CancellationTokenSource>();
}

void Helper::CancelAsyncSafe(std::unique_ptr<engine::CancellationTokenSource>& cts) {
    if (!cts) return;
    // A source disposed elsewhere cannot be cancelled any more; disposing it again is harmless.
    if (!cts->IsDisposed() && !cts->IsCancellationRequested()) cts->Cancel();
    cts->Dispose();
}

std::string Helper::Trim(const std::string& text) {
    size_t b = 0, e = text.size();
    // isspace is undefined for negative char values, so bytes from 0x80 up need the cast.
    while (b < e && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1])))
        --e;
    return text.substr(b, e - b);
}

std::optional<int32_t> Helper::ParseInt32(const std::string& text) {
    int32_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // from_chars rejects a leading plus, so it is skipped here.
    if (begin != end && *begin == '+') ++begin;
    auto res = std::from_chars(begin, end, value);
    // The whole text must be a number in range: 12x stops before end and 2147483648 overflows, and
    // both give nothing, as does empty text.
    if (res.ec != std::errc() || res.ptr != end || begin == end) return std::nullopt;
    return value;
}

} // namespace Korvel
