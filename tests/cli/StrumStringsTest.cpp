// How tuner-cli writes a strum reading, string by string: the targets as
// the tuning spells them under its capo, null or "--" for a string not read
// (and for every string of a reading that is not active or not of this
// tuning), the numbers rounded as shown, never -0.0.
#include <gtest/gtest.h>

#include <string>

#include "cli/StrumStrings.hpp"

namespace {

tuner::Tuning tuningOf(const char* name, int capoFrets = 0)
{
    auto tuning = tuner::Tuning::builtIn(name);
    if (!tuning) {
        tuning = tuner::Tuning::fromText("custom", name);
    }
    return *tuning.value->withCapo(capoFrets).value;
}

// A reading of count strings; strings[i] sounds at hz[i] off by cents[i]
// where hz[i] is not 0.
tuner::StrumReading readingOf(int count, std::initializer_list<std::pair<float, float>> strings)
{
    tuner::StrumReading reading;
    reading.active = true;
    reading.stringCount = count;
    size_t i = 0;
    for (const auto& [hz, cents] : strings) {
        reading.strings[i++] = {hz != 0.0f, hz, cents};
    }
    return reading;
}

TEST(StrumStrings, WritesEveryStringInTheTuningsOrderAsJsonAndAsText)
{
    struct Case {
        const char* tuning;
        int capoFrets;
        tuner::StrumReading reading;
        const char* json;
        const char* text;
    };
    const Case cases[] = {
        {"guitar-standard", 0,
         readingOf(6, {{82.4712f, 1.34f},
                       {110.0f, -0.44f},
                       {0.0f, 0.0f},
                       {196.0f, -0.04f},
                       {0.0f, 0.0f},
                       {329.9f, 2.06f}}),
         "[{\"target\":\"E2\",\"frequencyHz\":82.47,\"deviation\":1.3},"
         "{\"target\":\"A2\",\"frequencyHz\":110.00,\"deviation\":-0.4},null,"
         "{\"target\":\"G3\",\"frequencyHz\":196.00,\"deviation\":0.0},null,"
         "{\"target\":\"E4\",\"frequencyHz\":329.90,\"deviation\":2.1}]",
         "E2  +1.3  A2  -0.4  D3    --  G3  +0.0  B3    --  E4  +2.1"},
        // Flats as the tuning writes them, the capo's frets included; the
        // names padded to the longest.
        {"guitar-half-step-down", 2,
         readingOf(6, {{0.0f, 0.0f},
                       {116.2f, -12.36f},
                       {0.0f, 0.0f},
                       {0.0f, 0.0f},
                       {0.0f, 0.0f},
                       {349.6f, 45.0f}}),
         "[null,{\"target\":\"Bb2\",\"frequencyHz\":116.20,\"deviation\":-12.4},null,null,null,"
         "{\"target\":\"F4\",\"frequencyHz\":349.60,\"deviation\":45.0}]",
         "F2     --  Bb2 -12.4  Eb3    --  Ab3    --  C4     --  F4  +45.0"},
        {"bass-4", 0, readingOf(4, {{41.2f, -0.04f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}}),
         "[{\"target\":\"E1\",\"frequencyHz\":41.20,\"deviation\":0.0},null,null,null]",
         "E1  +0.0  A1    --  D2    --  G2    --"},
    };
    for (const Case& c : cases) {
        const cli::StrumStrings strings(tuningOf(c.tuning, c.capoFrets));
        EXPECT_EQ(strings.json(c.reading), c.json) << c.tuning;
        EXPECT_EQ(strings.text(c.reading), c.text) << c.tuning;
    }
}

TEST(StrumStrings, ReadsNoStringOfAReadingThatIsInactiveOrOfAnotherTuning)
{
    const cli::StrumStrings strings(tuningOf("B1 E2 A2 D3 G3 B3 E4"));
    EXPECT_EQ(strings.stringCount(), 7);
    tuner::StrumReading inactive = readingOf(7, {{61.7f, 0.2f}, {82.4f, 0.1f}});
    inactive.active = false;
    const tuner::StrumReading otherTuning = readingOf(6, {{61.7f, 0.2f}, {82.4f, 0.1f}});
    for (const tuner::StrumReading& reading : {inactive, otherTuning, tuner::StrumReading()}) {
        EXPECT_EQ(strings.json(reading), "[null,null,null,null,null,null,null]");
        EXPECT_EQ(strings.text(reading),
                  "B1    --  E2    --  A2    --  D3    --  G3    --  B3    --  E4    --");
    }
}

}  // namespace
