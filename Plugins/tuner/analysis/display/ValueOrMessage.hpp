// What a fallible step on the control thread returns instead of throwing: a
// value, or the reason there is none, in the user's words (a capital first,
// the thing and the bad value named, no period at the end).
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tuner {

template <typename T>
struct ValueOrMessage {
    std::optional<T> value;
    std::string message;  // empty when there is a value

    explicit operator bool() const { return value.has_value(); }
};

template <typename T>
ValueOrMessage<T> acceptedValue(T value)
{
    return ValueOrMessage<T>{std::move(value), {}};
}

template <typename T>
ValueOrMessage<T> refusedValue(std::string message)
{
    return ValueOrMessage<T>{std::nullopt, std::move(message)};
}

}  // namespace tuner
