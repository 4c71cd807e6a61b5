#pragma once
// The one way code that can fail at run time says so across a layer: a value, or an Error that
// says why not. Exceptions are left to start-up parsing (settings, rules), where a failure ends
// the start anyway.
//
//   Result<Account> Find(uid);                  // fails with:  return common::Fail("no user", 404);
//   auto account = Find(uid);
//   if (!account) return account.Error();       // passes the same Error up, into any Result<U>
//   Use(*account);                              // Status (Result<void>) succeeds with: return {};
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace common {

struct Error {
    std::string message;
    // What callers branch on, the layer's own numbering (the back end: an HTTP status); 0 for none.
    int code = 0;

    bool operator==(const Error&) const = default;
};

inline Error Fail(std::string message, int code = 0) {
    return Error{std::move(message), code};
}

template <typename T> class [[nodiscard]] Result {
    static_assert(!std::is_same_v<std::remove_cv_t<T>, common::Error>, "a Result holds a value or an Error");

public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(common::Error error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool IsOk() const { return state_.index() == 0; }
    explicit operator bool() const { return IsOk(); }

    // Reading the value of a failed result is a bug of the caller: it throws bad_variant_access.
    T& Value() & { return std::get<0>(state_); }
    const T& Value() const& { return std::get<0>(state_); }
    T&& Value() && { return std::get<0>(std::move(state_)); }
    T& operator*() & { return Value(); }
    const T& operator*() const& { return Value(); }
    T&& operator*() && { return std::move(*this).Value(); }
    T* operator->() { return &Value(); }
    const T* operator->() const { return &Value(); }
    T ValueOr(T fallback) const& { return IsOk() ? Value() : std::move(fallback); }

    // Only meaningful when !IsOk().
    const common::Error& Error() const { return std::get<1>(state_); }

private:
    std::variant<T, common::Error> state_;
};

template <> class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(common::Error error) : error_(std::move(error)) {}

    bool IsOk() const { return !error_; }
    explicit operator bool() const { return IsOk(); }
    const common::Error& Error() const { return error_.value(); }

private:
    std::optional<common::Error> error_;
};

using Status = Result<void>;

} // namespace common
