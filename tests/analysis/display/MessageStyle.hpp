// The house style of a refusal's message: it says something, starts with a
// capital and ends without a period.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace tuner {

inline ::testing::AssertionResult isMessageInHouseStyle(const std::string& message)
{
    if (message.empty())
        return ::testing::AssertionFailure() << "the message is empty";
    if (!std::isupper(static_cast<unsigned char>(message.front())))
        return ::testing::AssertionFailure() << "\"" << message << "\" starts without a capital";
    if (message.back() == '.')
        return ::testing::AssertionFailure() << "\"" << message << "\" ends with a period";
    return ::testing::AssertionSuccess();
}

}  // namespace tuner
