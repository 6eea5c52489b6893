/*
 * Turns the text of a scale file into a temperament, stored as each degree's distance in cents
 * from equal temperament. ScalaLines hands out the lines that are not comments, and
 * temperamentFromScalaFile takes them strictly in order: description, note count, then twelve
 * pitches, each converted by parsePitchCents. The first line that does not fit ends the work with
 * a message. Lines and words are views into the caller's text, which must stay alive during the
 * call.
 */
#include "tuner/analysis/display/ScalaScale.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

namespace tuner {
namespace {

// How close to 1200 cents the last pitch must be to count as the octave:
// a file in cents writes it to a few decimals.
constexpr double kOctaveToleranceCents = 1e-6;

// Reads a file's lines one by one, numbering them from 1 and skipping
// comments.
class ScalaLines {
public:
    explicit ScalaLines(std::string_view text) : text_(text) {}

    // The next line that is not a comment, without its line break; false at
    // the end of the text.
    bool next(std::string_view& line)
    {
        // After a last line without a break, at_ is one past the size and the loop ends. After a
        // final break at_ equals the size, and endedWithBreak_ stops an extra empty line from
        // appearing. An empty text still gives one empty line.
        while (at_ <= text_.size()) {
            if (at_ == text_.size() && endedWithBreak_)
                return false;
            std::size_t end = text_.find('\n', at_);
            endedWithBreak_ = end != std::string_view::npos;
            if (!endedWithBreak_)
                end = text_.size();
            line = text_.substr(at_, end - at_);
            at_ = end + 1;
            // Comment lines are counted too, so the number in a message matches the line's place
            // in the file.
            ++number_;
            // Files with CR LF breaks would otherwise leave the CR on the last word, and 2/1 would
            // fail to parse.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            // Empty lines are returned, not skipped: a blank description is allowed, while a blank
            // pitch line is refused later.
            if (line.empty() || line[0] != '!')
                return true;
        }
        return false;
    }

    int number() const { return number_; }

private:
    std::string_view text_;
    std::size_t at_ = 0;
    int number_ = 0;
    bool endedWithBreak_ = false;
};

std::string_view firstWord(std::string_view line)
{
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    const std::size_t end = line.find_first_of(" \t", start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string_view trimmed(std::string_view line)
{
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string_view::npos)
        return {};
    const std::size_t end = line.find_last_not_of(" \t");
    return line.substr(start, end - start + 1);
}

// from_chars stops at the first character it cannot use and still reports success, so the end is
// compared as well: 12x is refused. Values too large for Number are refused through the error
// code.
template <typename Number>
bool parseWhole(std::string_view text, Number& number)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

std::string lineMessage(int lineNumber, const std::string& what)
{
    return "Line " + std::to_string(lineNumber) + ": " + what;
}

// A pitch word in cents above degree 0, or why it is not one.
ValueOrMessage<double> parsePitchCents(std::string_view word)
{
    const std::string quoted = "\"" + std::string(word) + "\"";
    if (word.empty())
        return refusedValue<double>("expected a pitch, found an empty line");
    // The point alone decides the kind: 702.0 is cents, while 702 is the ratio 702/1.
    if (word.find('.') != std::string_view::npos) {
        double cents = 0.0;
        // The fixed format takes no exponent, so 1.5e2 stops at the e and is refused by the end
        // check.
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), cents,
                                                  std::chars_format::fixed);
        if (error != std::errc() || end != word.data() + word.size() || !std::isfinite(cents))
            return refusedValue<double>("pitch " + quoted + " is not a number of cents");
        return acceptedValue(cents);
    }
    const std::size_t slash = word.find('/');
    std::uint64_t numerator = 0;
    // Stays 1 for a whole number, so 2 reads as 2/1.
    std::uint64_t denominator = 1;
    const bool parsed = slash == std::string_view::npos
                            ? parseWhole(word, numerator)
                            : parseWhole(word.substr(0, slash), numerator) &&
                                  parseWhole(word.substr(slash + 1), denominator);
    if (!parsed)
        return refusedValue<double>("pitch " + quoted + " is neither cents nor a ratio n/d");
    // Cents are a logarithm of the ratio, which has no finite value when either part is 0.
    if (numerator == 0 || denominator == 0)
        return refusedValue<double>("ratio " + quoted + " has a zero in it");
    // For 3/2 this is about 1901.955 - 1200 = 701.955 cents.
    return acceptedValue(centsOfRatio(static_cast<double>(numerator)) -
                         centsOfRatio(static_cast<double>(denominator)));
}

}  // namespace

ValueOrMessage<Temperament> temperamentFromScalaFile(std::string_view fileText)
{
    ScalaLines lines(fileText);
    std::string_view line;
    if (!lines.next(line))
        return refusedValue<Temperament>("The scale file has no description line");
    std::string name(trimmed(line));
    if (name.empty())
        name = "Scala scale";
    if (!lines.next(line))
        return refusedValue<Temperament>("The scale file has no line giving its number of notes");
    int noteCount = 0;
    // Only the first word is parsed, so text after the count does no harm.
    if (!parseWhole(firstWord(line), noteCount))
        return refusedValue<Temperament>(
            lineMessage(lines.number(), "expected the number of notes, found \"" +
                                            std::string(trimmed(line)) + "\""));
    if (noteCount != kSemitonesPerOctave)
        return refusedValue<Temperament>(
            lineMessage(lines.number(), "the scale has " + std::to_string(noteCount) +
                                            " notes; the tuner takes 12-note scales only"));

    // Degree 0 is not in the file, and its offset stays 0 from this initialisation.
    Temperament::DegreeOffsetsCents offsets{};
    for (int degree = 1; degree <= kSemitonesPerOctave; ++degree) {
        if (!lines.next(line))
            return refusedValue<Temperament>("The scale file ends after " +
                                             std::to_string(degree - 1) + " of its 12 pitches");
        ValueOrMessage<double> cents = parsePitchCents(firstWord(line));
        if (!cents)
            return refusedValue<Temperament>(lineMessage(lines.number(), cents.message));
        // Degrees 1 to 11 are stored as offsets: 3/2 on degree 7 gives 701.955 - 700 = 1.955.
        // Degree 12 is only checked against the octave and has no entry in offsets.
        if (degree < kSemitonesPerOctave) {
            offsets[degree] = *cents.value - kCentsPerSemitone * degree;
        } else if (std::fabs(*cents.value - kCentsPerOctave) > kOctaveToleranceCents) {
            return refusedValue<Temperament>(
                lineMessage(lines.number(), "the last pitch \"" + std::string(firstWord(line)) +
                                                "\" is not the octave 2/1 (1200 cents)"));
        }
    }
    // Lines after the twelfth pitch are not read.
    return Temperament::fromDegreeOffsets(std::move(name), offsets);
}

}  // namespace tuner
