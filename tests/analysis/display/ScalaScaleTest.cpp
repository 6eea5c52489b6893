// Temperaments from the text of Scala scale files.
#include <gtest/gtest.h>

#include <string>

#include "MessageStyle.hpp"
#include "tuner/analysis/display/ScalaScale.hpp"

namespace tuner {
namespace {

// 5-limit just intonation in ratios, with the comments, labels and blank
// description lines the format allows.
const char* const kJustInRatios = "! just.scl\n"
                                  "!\n"
                                  "5-limit just intonation\n"
                                  " 12\n"
                                  "!\n"
                                  " 16/15\n"
                                  " 9/8    major whole tone\n"
                                  " 6/5\n"
                                  " 5/4\n"
                                  " 4/3\n"
                                  " 45/32\n"
                                  "! the fifth\n"
                                  " 3/2\n"
                                  " 8/5\n"
                                  " 5/3\n"
                                  " 9/5\n"
                                  " 15/8\n"
                                  " 2\n";

// The same scale in cents, with Windows line ends.
const char* const kJustInCents = "! just-cents.scl\r\n"
                                 "Just in cents\r\n"
                                 "12\r\n"
                                 "111.731285\r\n"
                                 "203.910002\r\n"
                                 "315.641287\r\n"
                                 "386.313714\r\n"
                                 "498.044999\r\n"
                                 "590.223716\r\n"
                                 "701.955001\r\n"
                                 "813.686286\r\n"
                                 "884.358713\r\n"
                                 "1017.596288\r\n"
                                 "1088.268715\r\n"
                                 "1200.0\r\n";

void expectEqualToBuiltInJust(const Temperament& temperament, double toleranceCents)
{
    const Temperament just = *Temperament::builtIn("just").value;
    for (int pitchClass = 0; pitchClass < 12; ++pitchClass) {
        EXPECT_NEAR(temperament.offsetCents(pitchClass), just.offsetCents(pitchClass),
                    toleranceCents)
            << temperament.name() << " pitch class " << pitchClass;
    }
}

TEST(ScalaScale, ReadsAJustScaleInRatiosAsTheBuiltInJustIntonation)
{
    const ValueOrMessage<Temperament> temperament = temperamentFromScalaFile(kJustInRatios);
    ASSERT_TRUE(temperament) << temperament.message;
    // The name is the first line that is not a comment; the file name in the comment above it
    // plays no part.
    EXPECT_EQ(temperament.value->name(), "5-limit just intonation");
    // Ratios are converted in double precision, so next to nothing is allowed for rounding.
    expectEqualToBuiltInJust(*temperament.value, 1e-9);
}

TEST(ScalaScale, ReadsAJustScaleInCentsAsTheBuiltInJustIntonation)
{
    const ValueOrMessage<Temperament> temperament = temperamentFromScalaFile(kJustInCents);
    ASSERT_TRUE(temperament) << temperament.message;
    // Also shows that the carriage return is removed and does not end up in the name.
    EXPECT_EQ(temperament.value->name(), "Just in cents");
    // The file gives six decimals, so each pitch may be off by up to 0.0000005 cents; the
    // tolerance is wider than for ratios to allow for that.
    expectEqualToBuiltInJust(*temperament.value, 1e-5);
}

TEST(ScalaScale, PutsDegreeZeroOnTheKey)
{
    const ValueOrMessage<Temperament> onC = temperamentFromScalaFile(kJustInRatios);
    ASSERT_TRUE(onC) << onC.message;
    // A scale read from a file starts on C, and onKey(2) moves its degree zero to D. The result
    // can be a message, so it is checked like the file's own.
    const ValueOrMessage<Temperament> onD = onC.value->onKey(2);
    ASSERT_TRUE(onD) << onD.message;
    EXPECT_DOUBLE_EQ(onD.value->offsetCents(2), 0.0);
    // Degree 4 counted from D lands on pitch class 2 + 4 = 6. The tolerance covers 386.31 being
    // rounded from 386.3137.
    EXPECT_NEAR(onD.value->offsetCents(6), 386.31 - 400.0, 0.006);  // the 5/4 above D
}

TEST(ScalaScale, RefusesMalformedFilesNamingTheLineAndTheFault)
{
    const std::string twelve = "Scale\n12\n";
    const std::string elevenRatios = "16/15\n9/8\n6/5\n5/4\n4/3\n45/32\n3/2\n8/5\n5/3\n9/5\n15/8\n";
    struct Case {
        const char* what;
        std::string text;
        // Only a part of the message, so the rest of its wording can change without touching the
        // table.
        const char* expected;
    };
    const Case cases[] = {
        {"a 7-note scale", "! major.scl\nMajor\n7\n9/8\n5/4\n4/3\n3/2\n5/3\n15/8\n2/1\n",
         "Line 3: the scale has 7 notes"},
        {"a 13-note scale", "Thirteen\n13\n" + elevenRatios + "243/128\n2/1\n",
         "Line 2: the scale has 13 notes"},
        {"no octave last", twelve + elevenRatios + "3/1\n",
         "Line 14: the last pitch \"3/1\" is not the octave 2/1"},
        {"an octave in cents that is not 1200", twelve + elevenRatios + "1199.9\n",
         "Line 14: the last pitch \"1199.9\" is not the octave"},
        {"a zero denominator", "Scale\n12\n16/15\n9/0\n", "Line 4: ratio \"9/0\" has a zero"},
        {"a word that is no pitch", "Scale\n!\n12\n!\n16/15\nnine/8\n",
         "Line 6: pitch \"nine/8\" is neither cents nor a ratio"},
        {"a negative ratio", "Scale\n12\n-16/15\n", "Line 3: pitch \"-16/15\" is neither"},
        {"cents that are no number", "Scale\n12\n111.7.3\n",
         "Line 3: pitch \"111.7.3\" is not a number of cents"},
        {"an empty pitch line", "Scale\n12\n16/15\n\n", "Line 4: expected a pitch"},
        {"a count that is no number", "Scale\ntwelve\n",
         "Line 2: expected the number of notes, found \"twelve\""},
        {"too few pitches", twelve + "16/15\n9/8\n", "ends after 2 of its 12 pitches"},
        {"no count line", "! only a comment\nScale\n", "no line giving its number of notes"},
        {"only comments", "! a\n! b\n", "no description line"},
    };
    for (const Case& c : cases) {
        const ValueOrMessage<Temperament> temperament = temperamentFromScalaFile(c.text);
        // Nothing below makes sense for a file that was accepted, since the message is what is
        // being checked, so the test ends here.
        ASSERT_FALSE(temperament) << c.what << " was taken";
        EXPECT_NE(temperament.message.find(c.expected), std::string::npos)
            << c.what << ": " << temperament.message;
        // The message must also read well by itself, whether or not it starts with a line number.
        EXPECT_TRUE(isMessageInHouseStyle(temperament.message)) << c.what;
    }
}

}  // namespace
}  // namespace tuner
