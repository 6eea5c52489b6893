// The reference pitch's text and what the dialogs take from a typed field.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/core/ReferencePitch.hpp"

namespace {

// 415.3 has no exact float; the text must come from rounding to one decimal and not show the
// stored digits.
TEST(ReferencePitchText, IsThePitchInTenths)
{
    EXPECT_EQ(host::ReferencePitchText(440.0f), "440.0");
    EXPECT_EQ(host::ReferencePitchText(442.5f), "442.5");
    EXPECT_EQ(host::ReferencePitchText(400.0f), "400.0");
    EXPECT_EQ(host::ReferencePitchText(415.3f), "415.3");
}

struct TypedPitch {
    const char* text;
    float expectedHz;  // with 441.0 as the pitch before
};

// None of the numbers in the table leads to 441.0, so that result can only be the earlier pitch
// being kept. 442.06 rounds up to 442.1, 399.9 is raised to 400.0, and "inf" counts as no number
// instead of becoming 480.0.
TEST(ReferencePitchFromText, RoundsToTenthsHoldsTheRangeAndKeepsThePitchForNoNumber)
{
    const std::vector<TypedPitch> cases{
        {"442", 442.0f},     {"442.0", 442.0f},  {"442.04", 442.0f}, {"442.06", 442.1f},
        {" 415.3 ", 415.3f}, {"399.9", 400.0f},  {"12", 400.0f},     {"480.1", 480.0f},
        {"1e6", 480.0f},     {"-440", 400.0f},   {"", 441.0f},       {"abc", 441.0f},
        {"4x2", 441.0f},     {"442 Hz", 441.0f}, {"nan", 441.0f},    {"inf", 441.0f}};
    for (const TypedPitch& typed : cases) {
        EXPECT_FLOAT_EQ(host::ReferencePitchFromText(typed.text, 441.0f), typed.expectedHz)
            << '"' << typed.text << '"';
    }
}

TEST(ReferencePitchFromText, StepsOfATenthStayOnTheGrid)
{
    float hz = 440.0f;
    // 25 steps of 0.1 from 440.0 end at 442.5. Every step is rounded to tenths again, so the
    // float's error does not add up.
    for (int step = 0; step < 25; ++step) {
        hz = host::ClampReferencePitch(hz + 0.1);
    }
    EXPECT_EQ(host::ReferencePitchText(hz), "442.5");
    EXPECT_FLOAT_EQ(host::ClampReferencePitch(479.95 + 0.1), 480.0f);
    EXPECT_FLOAT_EQ(host::ClampReferencePitch(400.0 - 0.1), 400.0f);
}

}  // namespace
