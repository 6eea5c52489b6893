// The built-in temperaments against their published tables, and the key
// they are counted on.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>

#include "MessageStyle.hpp"
#include "tuner/analysis/display/Temperament.hpp"

namespace tuner {
namespace {

// Cents above C of C, C#, D, ... B, as the tables of J. Murray Barbour,
// "Tuning and Temperament: A Historical Survey" (1951), and of the
// temperaments' authors give them, here to a hundredth of a cent.
struct PublishedTable {
    const char* name;
    std::array<double, 12> centsAboveC;
};

const PublishedTable kPublishedTables[] = {
    {"equal", {0, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1100}},
    {"just",
     {0, 111.73, 203.91, 315.64, 386.31, 498.04, 590.22, 701.96, 813.69, 884.36, 1017.60, 1088.27}},
    {"pythagorean",
     {0, 113.69, 203.91, 294.13, 407.82, 498.04, 611.73, 701.96, 815.64, 905.87, 996.09, 1109.78}},
    {"meantone",
     {0, 76.05, 193.16, 310.26, 386.31, 503.42, 579.47, 696.58, 772.63, 889.74, 1006.84, 1082.89}},
    {"werckmeister3",
     {0, 90.22, 192.18, 294.13, 390.22, 498.04, 588.27, 696.09, 792.18, 888.27, 996.09, 1092.18}},
    {"kirnberger3",
     {0, 90.22, 193.16, 294.13, 386.31, 498.04, 590.22, 696.58, 792.18, 889.74, 996.09, 1088.27}},
    {"vallotti",
     {0, 94.13, 196.09, 298.04, 392.18, 501.96, 592.18, 698.04, 796.09, 894.13, 1000.00, 1090.22}},
    {"young",
     {0, 90.22, 196.09, 294.13, 392.18, 498.04, 588.27, 698.04, 792.18, 894.13, 996.09, 1090.22}},
};

// A published value rounded to a hundredth, where the exact one ends in 5
// thousandths (294.135 is printed 294.13 or 294.14).
constexpr double kPublishedToleranceCents = 0.006;

Temperament builtInTemperament(const char* name)
{
    ValueOrMessage<Temperament> temperament = Temperament::builtIn(name);
    EXPECT_TRUE(temperament) << temperament.message;
    return temperament ? *temperament.value : Temperament();
}

TEST(Temperament, EveryBuiltInTemperamentMatchesItsPublishedTableOnC)
{
    std::set<std::string> tested;
    for (const PublishedTable& table : kPublishedTables) {
        const Temperament temperament = builtInTemperament(table.name);
        EXPECT_EQ(temperament.name(), table.name);
        EXPECT_EQ(temperament.keyPitchClass(), 0);
        for (int pitchClass = 0; pitchClass < 12; ++pitchClass) {
            EXPECT_NEAR(temperament.offsetCents(pitchClass),
                        table.centsAboveC[pitchClass] - 100.0 * pitchClass,
                        kPublishedToleranceCents)
                << table.name << " pitch class " << pitchClass;
        }
        tested.insert(table.name);
    }
    const auto& names = Temperament::builtInTemperamentNames();
    EXPECT_EQ(tested, std::set<std::string>(names.begin(), names.end()));
}

TEST(Temperament, TransposesWithTheKeyWhoseNoteKeepsZero)
{
    // Just intonation on D: D is 0, E a 9/8 above it, F# a 5/4, and so on.
    struct Case {
        int pitchClass;
        double offsetCents;
    };
    const Case cases[] = {
        {2, 0.0},   {3, 11.73}, {4, 3.91},   {5, 15.64},   {6, -13.69}, {7, -1.96},
        {8, -9.78}, {9, 1.96},  {10, 13.69}, {11, -15.64}, {0, 17.60},  {1, -11.73},
    };
    const ValueOrMessage<Temperament> onD = builtInTemperament("just").onKey(2);
    ASSERT_TRUE(onD) << onD.message;
    EXPECT_EQ(onD.value->keyPitchClass(), 2);
    for (const Case& c : cases) {
        EXPECT_NEAR(onD.value->offsetCents(c.pitchClass), c.offsetCents, kPublishedToleranceCents)
            << "pitch class " << c.pitchClass;
    }
    // Meantone on A: A keeps 0 and its fifth E is a quarter comma narrow.
    const ValueOrMessage<Temperament> onA = builtInTemperament("meantone").onKey(9);
    ASSERT_TRUE(onA) << onA.message;
    EXPECT_DOUBLE_EQ(onA.value->offsetCents(9), 0.0);
    EXPECT_NEAR(onA.value->offsetCents(4), 696.58 - 700.0, kPublishedToleranceCents);
    // Pitch classes are taken modulo 12.
    EXPECT_DOUBLE_EQ(onA.value->offsetCents(4 + 12), onA.value->offsetCents(4));
    EXPECT_DOUBLE_EQ(onA.value->offsetCents(4 - 24), onA.value->offsetCents(4));
}

TEST(Temperament, RefusesAKeyThatIsNotAPitchClass)
{
    for (int key : {-1, 12, 100}) {
        const ValueOrMessage<Temperament> temperament = Temperament().onKey(key);
        EXPECT_FALSE(temperament) << key;
        EXPECT_NE(temperament.message.find("Key " + std::to_string(key)), std::string::npos)
            << temperament.message;
        EXPECT_TRUE(isMessageInHouseStyle(temperament.message));
    }
}

TEST(Temperament, RefusesAnUnknownBuiltInName)
{
    const ValueOrMessage<Temperament> temperament = Temperament::builtIn("werckmeister");
    EXPECT_FALSE(temperament);
    EXPECT_NE(temperament.message.find("\"werckmeister\""), std::string::npos);
    EXPECT_TRUE(isMessageInHouseStyle(temperament.message));
}

TEST(Temperament, CountsATableFromItsFirstDegree)
{
    Temperament::DegreeOffsetsCents offsets{};
    offsets.fill(5.0);
    offsets[4] = -8.0;
    const ValueOrMessage<Temperament> temperament =
        Temperament::fromDegreeOffsets("shifted", offsets);
    ASSERT_TRUE(temperament) << temperament.message;
    EXPECT_DOUBLE_EQ(temperament.value->offsetCents(0), 0.0);
    EXPECT_DOUBLE_EQ(temperament.value->offsetCents(7), 0.0);
    EXPECT_DOUBLE_EQ(temperament.value->offsetCents(4), -13.0);
    EXPECT_DOUBLE_EQ(temperament.value->largestOffsetCents(), 13.0);

    offsets[3] = std::nan("");
    const ValueOrMessage<Temperament> refused = Temperament::fromDegreeOffsets("broken", offsets);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.message.find("degree 3"), std::string::npos) << refused.message;
}

}  // namespace
}  // namespace tuner
