// tuner-cli as a user runs it: the built binary on files written here.
#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "WavFileBytes.hpp"
#include "strum/StrumSignals.hpp"
#include "tuner/analysis/display/TuningTargets.hpp"

namespace {

// Runs the built tuner-cli binary on sound files made for the purpose and checks its exit status,
// standard output and standard error. A fixture gives each test its own temporary directory;
// helpers synthesise samples or raw WAV and AIFF bytes, write them there, and a forked child runs
// the program with both output streams sent to files that are read back once it has ended. Small
// parsers then pick fields out of the JSON lines and check their grammar, while text lines are
// compared as they stand. The statuses told apart are 0 for success, 1 for a file that cannot be
// read, 2 for bad usage and 3 for a file with nothing to tune. For strums, the expected values
// come from the tuner library's own targets and the JSON output serves as the model for the text
// output.
struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps the bytes as they were written, which matters for the Ogg file that is cut by
// byte count. A file that cannot be opened gives an empty string rather than a failure.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A final newline adds no extra entry, so "a\nb\n" gives two lines and an empty text gives none. A
// blank line in the middle is kept as an empty string, so it counts when a test compares the
// number of lines.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// GoogleTest builds a new fixture object for each test, so tests share no files and may reuse
// names such as a440.wav.
class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so this must be a writable array and not
        // a pointer to a literal, and the X characters must come last.
        char pattern[] = "/tmp/tuner-cli-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
    }
    void TearDown() override
    {
        // The quotes keep the shell from splitting the path. The shell's status is checked, so a
        // directory that could not be removed fails the test.
        const std::string command = "rm -rf '" + directory + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }

    // Only joins the names; nothing is created. Tests also use it to name files that must not
    // exist.
    std::string path(const std::string& name) const { return directory + "/" + name; }

    // Runs tuner-cli with the arguments, stdout and stderr into files.
    ProgramRun run(const std::vector<std::string>& arguments)
    {
        // Each run in a test reuses these two files. That is harmless because their content is
        // copied into the result before run returns, so an earlier ProgramRun stays valid after a
        // later run.
        const std::string outPath = path("stdout.txt");
        const std::string errPath = path("stderr.txt");
        // From here two processes run the same code: fork returns 0 in the child, which turns
        // itself into tuner-cli, and the child's process id in the test, which goes on to wait.
        const pid_t child = fork();
        if (child == 0) {
            // O_TRUNC matters when a test runs the program more than once: without it a shorter
            // output would keep the tail of the longer one before it.
            const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // The duplicated descriptors stay open across execv, so the program writes to the
            // files without knowing of them. Keeping the streams apart lets tests demand that one
            // of them is empty.
            dup2(out, STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            // execv wants an array of non-const pointers that ends with a null pointer, with the
            // program's own path first by convention. The pointers refer to the strings in
            // arguments, which the child holds in its own copy of the memory until execv replaces
            // it.
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(TUNER_CLI_PATH));
            for (const std::string& argument : arguments) {
                argv.push_back(const_cast<char*>(argument.c_str()));
            }
            argv.push_back(nullptr);
            execv(TUNER_CLI_PATH, argv.data());
            // Reached only when execv fails. _exit leaves without running the exit handlers or
            // flushing the stdio buffers that the child inherited from the test process, and 127
            // differs from the statuses 0 to 3 that the tests expect.
            _exit(127);
        }
        ProgramRun result;
        int status = 0;
        // The output files are complete only when the child has ended, so this wait must come
        // before they are read.
        EXPECT_EQ(waitpid(child, &status, 0), child);
        // A program killed by a signal has no exit status. It is given -1, which no test expects,
        // so a crash cannot pass for a refusal.
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        result.out = readFile(outPath);
        result.err = readFile(errPath);
        return result;
    }

    // Writes interleaved frames; returns the path.
    std::string writeSound(const std::string& name, const std::vector<float>& interleaved,
                           int channels, int format, int sampleRate = 44100)
    {
        const std::string file = path(name);
        // For writing, libsndfile takes the rate, the channel count and the format from this
        // structure, so they must be set before sf_open.
        SF_INFO info{};
        info.samplerate = sampleRate;
        info.channels = channels;
        info.format = format;
        SNDFILE* handle = sf_open(file.c_str(), SFM_WRITE, &info);
        EXPECT_NE(handle, nullptr) << sf_strerror(nullptr);
        // A failed open is recorded as a test failure, but the path is still returned and the test
        // goes on, so later failures may only follow from this one.
        if (handle) {
            // sf_writef_float counts frames, not samples: 88200 interleaved stereo values are
            // 44100 frames. The vector's size should be a multiple of channels, since the division
            // drops a remainder.
            sf_writef_float(handle, interleaved.data(),
                            static_cast<sf_count_t>(interleaved.size() / channels));
            // Closing finishes the file, including the sizes in its header, so it has to happen
            // before tuner-cli opens it.
            sf_close(handle);
        }
        return file;
    }

    // Writes bytes as they are; returns the path.
    std::string writeBytes(const std::string& name, const std::vector<unsigned char>& bytes)
    {
        const std::string file = path(name);
        // The stream is a temporary that is destroyed at the end of this statement, so the file is
        // flushed and closed before its path is handed out.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file;
    }

    // The test's own directory, without a trailing slash. It is also passed to the program itself,
    // as a path that exists but is no file.
    std::string directory;
};

// Each constant joins a libsndfile container with a sample encoding; sf_open needs both parts. The
// float form stores the synthesised samples without rounding them to 16 bits.
constexpr int kFloatWav = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
constexpr int kPcm16Wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
constexpr int kFlac = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;

// The wave starts at phase 0 on frame 0, which the exact first readings rely on. The amplitude is
// a fraction of full scale, and the product with frequencyHz is a double, so dividing by the
// integer rate loses nothing. The rate given here must match the one written to the file, or the
// file's tone is a different one.
std::vector<float> sine(double frequencyHz, int frames, double amplitude = 0.5, int rate = 44100)
{
    std::vector<float> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        samples[i] =
            static_cast<float>(amplitude * std::sin(6.283185307179586 * frequencyHz * i / rate));
    }
    return samples;
}

// The left channel sets the length, so right must hold at least as many samples. {a, b} and {c, d}
// become a, c, b, d.
std::vector<float> interleave(const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<float> frames;
    for (size_t i = 0; i < left.size(); ++i) {
        frames.push_back(left[i]);
        frames.push_back(right[i]);
    }
    return frames;
}

// A mono 16-bit WAV file whose data chunk claims claimedDataBytes and holds
// the samples that follow it, however many that is.
std::vector<unsigned char> wavBytes(uint32_t rateHz, int64_t claimedDataBytes,
                                    const std::vector<int16_t>& samples)
{
    // The claimed size and the samples are set independently, so a header can announce 1 << 20
    // bytes while no sample follows. For an honest file the caller passes two bytes per sample,
    // such as 2 * 4410 for 100 ms at 44100 Hz.
    testsupport::WavLayout layout;
    layout.rateHz = rateHz;
    layout.claimedDataBytes = claimedDataBytes;
    return testsupport::wavFile(layout, testsupport::pcm16Bytes(samples));
}

// A mono 16-bit AIFF file of frames samples of a quarter of full scale, its
// sample rate given as the 80-bit extended float's ten big-endian bytes.
std::vector<unsigned char> aiffBytes(const std::string& rateBytes, uint32_t frames)
{
    // Appends the low count bytes of value, most significant first, as AIFF wants its numbers:
    // value 16 with count 2 gives the bytes 00 10.
    const auto bigEndian = [](std::vector<unsigned char>& bytes, uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i)
            bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
    };
    // The format chunk's content is 2 + 4 + 2 + 10 = 18 bytes, so rateBytes must be exactly ten
    // bytes long for the chunk to have its standard size.
    std::vector<unsigned char> common;
    bigEndian(common, 1, 2);  // channels
    bigEndian(common, frames, 4);
    bigEndian(common, 16, 2);  // bits
    common.insert(common.end(), rateBytes.begin(), rateBytes.end());
    std::vector<unsigned char> sound(8, 0);  // offset and block size
    // 0x2000 is 8192, a quarter of 32768. With the eight bytes before them, 4410 samples make 8 +
    // 8820 = 8828 bytes.
    for (uint32_t i = 0; i < frames; ++i)
        bigEndian(sound, 0x2000, 2);
    // Each chunk is a four-character name, the size of its content without this eight-byte head,
    // then the content. Both contents have an even length, so no padding byte is needed between
    // them.
    std::vector<unsigned char> chunks;
    testsupport::putFourCharacters(chunks, "COMM");
    bigEndian(chunks, static_cast<uint32_t>(common.size()), 4);
    chunks.insert(chunks.end(), common.begin(), common.end());
    testsupport::putFourCharacters(chunks, "SSND");
    bigEndian(chunks, static_cast<uint32_t>(sound.size()), 4);
    chunks.insert(chunks.end(), sound.begin(), sound.end());
    std::vector<unsigned char> bytes;
    testsupport::putFourCharacters(bytes, "FORM");
    // The outer size counts the four bytes of "AIFF" and the chunks but not the eight bytes of the
    // FORM head. For 4410 samples that is 4 + 26 + 8836 = 8866.
    bigEndian(bytes, static_cast<uint32_t>(4 + chunks.size()), 4);
    testsupport::putFourCharacters(bytes, "AIFF");
    bytes.insert(bytes.end(), chunks.begin(), chunks.end());
    return bytes;
}

// Uses the same half-scale sine as the float files, so the level is the same. Peaks come to about
// 16384, well inside the range of int16_t, and lround rounds to the nearest step instead of
// towards zero.
std::vector<int16_t> sine16(double frequencyHz, int frames, int rateHz)
{
    std::vector<int16_t> samples;
    for (const float sample : sine(frequencyHz, frames, 0.5, rateHz))
        samples.push_back(static_cast<int16_t>(std::lround(sample * 32767.0f)));
    return samples;
}

// A message as tuner-cli writes one: a single line on stderr that starts
// with a capital, ends without a period and says each of mentions.
void expectOneMessage(const ProgramRun& result, const std::vector<std::string>& mentions,
                      const std::string& context)
{
    const std::vector<std::string> lines = linesOf(result.err);
    // The assertion has to come before lines[0] is used. It leaves only this helper, so the
    // caller's loop goes on to its next case. The whole of stderr is shown on failure, since a
    // second line may well be the library's own.
    ASSERT_EQ(lines.size(), 1u) << context << ": " << result.err;
    const std::string& line = lines[0];
    EXPECT_TRUE(std::isupper(static_cast<unsigned char>(line[0]))) << context << ": " << line;
    EXPECT_NE(line.back(), '.') << context << ": " << line;
    for (const std::string& mention : mentions)
        EXPECT_NE(line.find(mention), std::string::npos) << context << ": " << line;
}

// The value of "key" in a JSON line, as text (number or string with quotes).
std::string jsonField(const std::string& line, const std::string& key)
{
    // The closing quote and the colon belong to the marker, so looking for target does not find
    // targetHz.
    const std::string marker = "\"" + key + "\":";
    const size_t start = line.find(marker);
    if (start == std::string::npos) {
        // An absent key gives an empty text, while a key whose value is the empty string gives its
        // two quotes. Tests use the difference to assert that a field is missing.
        return "";
    }
    size_t end = start + marker.size();
    // A string value is returned with both its quotes, which is why expected values are written as
    // "\"A\"". The search stops at the next quote, so this helper is for values that contain no
    // escaped quote.
    if (line[end] == '"') {
        end = line.find('"', end + 1) + 1;
    } else {
        // A number ends at the next comma or closing brace: from "octave":4,"x" it takes 4.
        end = line.find_first_of(",}", end);
    }
    return line.substr(start + marker.size(), end - start - marker.size());
}

// A strict check of the JSON grammar for the flat objects tuner-cli writes:
// string keys, values that are strings or numbers.
bool isFlatJsonObject(const std::string& line)
{
    // A cursor shared by both lambdas: each one starts at it and, on success, leaves it on the
    // first character after what it read. Reading line[i] at i == line.size() is defined for a
    // std::string and gives a null character, which matches nothing expected, so a line cut short
    // is refused.
    size_t i = 0;
    auto string = [&]() {
        if (line[i] != '"')
            return false;
        for (++i; i < line.size() && line[i] != '"'; ++i) {
            // JSON allows no raw control characters inside a string. The cast matters where char
            // is signed: the bytes of a UTF-8 character would otherwise be negative and be taken
            // for control characters.
            if (static_cast<unsigned char>(line[i]) < 0x20)
                return false;
            // The character after a backslash is passed over, so an escaped quote does not end the
            // string. If the backslash is the last character, the cursor passes the end and the
            // check after the loop refuses the line.
            if (line[i] == '\\')
                ++i;
        }
        if (i >= line.size())
            return false;
        ++i;
        return true;
    };
    // Accepts an optional minus, digits and an optional fraction. An exponent is not read: in 1e5
    // the cursor stops at the e, which is neither a comma nor a closing brace, so the line is
    // refused.
    auto number = [&]() {
        const size_t start = i;
        if (line[i] == '-')
            ++i;
        if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i])))
            return false;
        // JSON forbids leading zeros: 0 and 0.5 pass, 05 does not.
        if (line[i] == '0' && i + 1 < line.size() &&
            std::isdigit(static_cast<unsigned char>(line[i + 1])))
            return false;
        while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
            ++i;
        // A point must be followed by at least one digit, so "440." is refused.
        if (i < line.size() && line[i] == '.') {
            ++i;
            if (i >= line.size() || !std::isdigit(static_cast<unsigned char>(line[i])))
                return false;
            while (i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])))
                ++i;
        }
        return i > start;
    };
    // The test for an empty line comes first; the second half also moves the cursor past the
    // opening brace. An object with no members is refused, since the loop demands a key at once.
    if (line.empty() || line[i++] != '{')
        return false;
    for (;;) {
        if (!string() || line[i++] != ':')
            return false;
        // A value that is no string has to be a number, so null, true, nested objects and arrays
        // fail here. That is why the strings array is cut off before a strum line is checked.
        if (!(line[i] == '"' ? string() : number()))
            return false;
        // The closing brace must be the last character; anything after it makes the line invalid.
        if (line[i] == '}')
            return i + 1 == line.size();
        if (line[i++] != ',')
            return false;
    }
}

TEST_F(Cli, ReadsA440HzSineAsAFractionBelowA4)
{
    const std::string file = writeSound("a440.wav", sine(440.0, 44100), 1, kFloatWav);
    const ProgramRun result = run({file});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err, "");
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_FALSE(lines.empty());
    // The first block starts at phase 0, exactly the tuner's reference case;
    // the display then stays the same for the whole second.
    EXPECT_EQ(lines[0], "0.100\tF=439.9Hz\tA  (4) -0%");
    // Text output prints a line when the display changes, so the number of lines is left open here
    // and only the note is checked on each.
    for (const std::string& line : lines) {
        EXPECT_NE(line.find("\tA  (4) "), std::string::npos) << line;
    }
}

TEST_F(Cli, JsonGivesEveryReadingWithItsNumbers)
{
    const std::string file = writeSound("a440.wav", sine(440.0, 44100), 1, kFloatWav);
    const ProgramRun result = run({"--json", file});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = linesOf(result.out);
    // The last readout falls exactly on the end of the file, at 1.000, and still counts.
    ASSERT_EQ(lines.size(), 10u);  // one per 100 ms of a one-second file
    for (const std::string& line : lines) {
        EXPECT_TRUE(isFlatJsonObject(line)) << line;
        EXPECT_EQ(jsonField(line, "kind"), "\"reading\"") << line;
        EXPECT_EQ(jsonField(line, "note"), "\"A\"") << line;
        EXPECT_EQ(jsonField(line, "octave"), "4") << line;
    }
    EXPECT_EQ(jsonField(lines[0], "time"), "0.100");
    EXPECT_EQ(jsonField(lines[0], "firstLine"), "\"F=439.9Hz\"");
    EXPECT_EQ(jsonField(lines[0], "secondLine"), "\"A  (4) -0%\"");
    // The reading of 439.9 Hz is about 0.4 cents below A4. The needle stands that far below 100,
    // and the deviation field gives the same distance as -0.4.
    EXPECT_NEAR(std::stod(jsonField(lines[0], "needle")), 99.6, 0.05);
    // 44100 * 16 / 1604 is 439.9002 Hz, the value that the display rounds to 439.9.
    EXPECT_NEAR(std::stod(jsonField(lines[0], "frequencyHz")), 44100.0 * 16 / 1604, 0.001);
    EXPECT_LT(std::stod(jsonField(lines[0], "deviation")), 0.0);
    // For an amplitude of 0.5 this is 1 - 0.30103 / 3, about 0.8997; full scale would give 1.
    EXPECT_NEAR(std::stod(jsonField(lines[0], "meter")), 1.0 + std::log10(0.5) / 3.0, 1e-3);
    EXPECT_EQ(jsonField(lines[9], "time"), "1.000");
    EXPECT_EQ(jsonField(lines[0], "analysis"), "\"standard\"");
    EXPECT_EQ(jsonField(lines[0], "reference"), "440.0");
    EXPECT_EQ(jsonField(lines[0], "deviation"), "-0.4");
}

TEST_F(Cli, NamesNotesAgainstTheReferencePitch)
{
    const std::string file = writeSound("a440.wav", sine(440.0, 44100), 1, kFloatWav);
    const ProgramRun text = run({"--reference", "442", file});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_EQ(linesOf(text.out).at(0), "0.100\tF=439.9Hz\tA  (4) -8%");

    // Options take their value either as the next argument or after an equals sign; this run mixes
    // both forms on purpose of covering them. Naming the standard analysis explicitly gives the
    // same reading as leaving it out.
    const ProgramRun json = run({"--json", "--reference=442", "--analysis", "standard", file});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::string first = linesOf(json.out).at(0);
    EXPECT_EQ(jsonField(first, "analysis"), "\"standard\"") << first;
    EXPECT_EQ(jsonField(first, "reference"), "442.0") << first;
    EXPECT_EQ(jsonField(first, "note"), "\"A\"") << first;
    EXPECT_EQ(jsonField(first, "octave"), "4") << first;
    // 439.9 Hz, the standard analysis's reading of the sine, is 8.2
    // cents below A 442; 440 Hz itself would be 7.9.
    EXPECT_EQ(jsonField(first, "deviation"), "-8.2") << first;
}

TEST_F(Cli, RunsThePreciseAnalysisOnRequest)
{
    const std::string file = writeSound("a440.wav", sine(440.0, 44100), 1, kFloatWav);
    // Only the analysis is named, with no tuning or temperament, so the notes are chromatic. The
    // readings must be right from the first readout on, not just once the analysis has settled.
    const ProgramRun json = run({"--json", "--analysis", "precise", file});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    const std::vector<std::string> lines = linesOf(json.out);
    ASSERT_EQ(lines.size(), 10u);
    for (const std::string& line : lines) {
        EXPECT_EQ(jsonField(line, "analysis"), "\"precise\"") << line;
        EXPECT_EQ(jsonField(line, "kind"), "\"reading\"") << line;
        EXPECT_EQ(jsonField(line, "note"), "\"A\"") << line;
        EXPECT_EQ(jsonField(line, "octave"), "4") << line;
        // Where the standard analysis reads 439.9 Hz.
        EXPECT_NEAR(std::stod(jsonField(line, "frequencyHz")), 440.0, 0.01) << line;
    }
    // Named against A4 = 442 Hz, 440 Hz is 7.9 cents flat.
    const ProgramRun tuned = run({"--json", "--analysis=precise", "--reference", "442", file});
    ASSERT_EQ(tuned.exitCode, 0) << tuned.err;
    // The text field rounds to whole cents and the numeric one to tenths: 440 Hz against 442 Hz is
    // -7.85 cents, shown as -8% and as -7.9.
    const std::string last = linesOf(tuned.out).back();
    EXPECT_EQ(jsonField(last, "reference"), "442.0") << last;
    EXPECT_EQ(jsonField(last, "secondLine"), "\"A  (4) -8%\"") << last;
    EXPECT_EQ(jsonField(last, "deviation"), "-7.9") << last;
}

TEST_F(Cli, ShowsStatusesForSilenceAndForAConstant)
{
    struct Case {
        const char* name;
        float value;
        const char* line;
    };
    // Zero samples have no level at all, while a constant 0.5 has a level but no oscillation, so
    // the two reach different statuses.
    for (const Case& c : {Case{"silence.wav", 0.0f, "0.100\tNo\tSignal"},
                          Case{"constant.wav", 0.5f, "0.100\tNo\tPeaks"}}) {
        const std::string file =
            writeSound(c.name, std::vector<float>(44100, c.value), 1, kFloatWav);
        const ProgramRun result = run({file});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        // The status repeats at every readout, but the display never changes.
        EXPECT_EQ(result.out, std::string(c.line) + "\n") << c.name;

        const ProgramRun json = run({"--json", file});
        const std::vector<std::string> lines = linesOf(json.out);
        // JSON prints each readout even when it repeats the last, so one second gives ten lines
        // where the text gives one.
        ASSERT_EQ(lines.size(), 10u) << c.name;
        EXPECT_TRUE(isFlatJsonObject(lines[0])) << lines[0];
        EXPECT_EQ(jsonField(lines[0], "kind"), "\"status\"") << lines[0];
        // A status has no needle, and the empty text shows that the key is absent rather than set
        // to some neutral number.
        EXPECT_EQ(jsonField(lines[0], "needle"), "") << lines[0];
    }
}

TEST_F(Cli, MixesChannelsByTheirMeanOrReadsTheChosenOne)
{
    const std::vector<float> a4 = sine(440.0, 44100);
    const std::vector<float> e4 = sine(329.63, 44100);  // octaves count from A: "E  (3)"
    const std::string stereo = writeSound("stereo.wav", interleave(a4, e4), 2, kFloatWav);

    // Channels are counted from 1, so this picks the left one, the 440 Hz tone.
    ProgramRun result = run({"--channel", "1", stereo});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\tA  (4) "), std::string::npos) << result.out;
    result = run({"--channel=2", stereo});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\tE  (3) "), std::string::npos) << result.out;

    // Left and inverted left cancel in the mean (a sum would not).
    std::vector<float> inverted(a4.size());
    for (size_t i = 0; i < a4.size(); ++i)
        inverted[i] = -a4[i];
    const std::string cancelling = writeSound("cancel.wav", interleave(a4, inverted), 2, kFloatWav);
    result = run({cancelling});
    // Each sample plus its negation is exactly zero, so the mix is true silence and not merely a
    // quiet signal.
    EXPECT_EQ(result.out, "0.100\tNo\tSignal\n");

    // Equal channels give the level of one of them: the meter of 0.5.
    const std::string equal = writeSound("equal.wav", interleave(a4, a4), 2, kFloatWav);
    // This is the case that tells a mean from a sum: the mean of two equal channels keeps the
    // amplitude at 0.5 and the meter at about 0.8997, while a sum would double it to 1.0 and move
    // the meter to 1.
    result = run({"--json", equal});
    EXPECT_NEAR(std::stod(jsonField(linesOf(result.out).at(0), "meter")),
                1.0 + std::log10(0.5) / 3.0, 1e-3);
}

TEST_F(Cli, RefusesAChannelTheFileDoesNotHave)
{
    const std::string stereo =
        writeSound("stereo.wav", interleave(sine(440, 4410), sine(440, 4410)), 2, kFloatWav);
    const ProgramRun result = run({"--channel", "3", stereo});
    // The option is well formed and fails only against this file's channel count, yet it ends with
    // the usage status 2 and not with the 1 of an unreadable file.
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("Channel 3"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("2 channels"), std::string::npos) << result.err;
}

TEST_F(Cli, ReadsFlacAnd16BitWav)
{
    // Both formats store 16-bit integers, and the rounding this brings must not change the
    // displayed reading from that of the float file.
    for (const auto& [name, format] : {std::pair<const char*, int>{"a440.flac", kFlac},
                                       std::pair<const char*, int>{"a440-16.wav", kPcm16Wav}}) {
        const std::string file = writeSound(name, sine(440.0, 22050), 1, format);
        const ProgramRun result = run({file});
        EXPECT_EQ(result.exitCode, 0) << name << ": " << result.err;
        EXPECT_EQ(linesOf(result.out).at(0), "0.100\tF=439.9Hz\tA  (4) -0%") << name;
    }
}

TEST_F(Cli, ReadsTheFilesOwnSampleRate)
{
    const std::string file =
        writeSound("a440-96k.wav", sine(440.0, 96000, 0.5, 96000), 1, kFloatWav, 96000);
    const ProgramRun result = run({"--json", file});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string first = linesOf(result.out).at(0);
    EXPECT_EQ(jsonField(first, "note"), "\"A\"") << first;
    // If 44100 Hz were assumed for this file, the tone would read as 440 * 44100 / 96000, about
    // 202 Hz, so the field shows that the file's own rate is used.
    EXPECT_NEAR(std::stod(jsonField(first, "frequencyHz")), 440.0, 0.5) << first;
}

// A readout at time T sees the blocks of 1024 frames that end at or before T.
TEST_F(Cli, ReadoutSeesOnlyBlocksEndedByItsTime)
{
    const std::string file = writeSound("a440.wav", sine(440.0, 44100), 1, kFloatWav);
    // At 80 ms (3528 frames) only three blocks (3072 frames) have ended: the
    // block is not full yet. At 160 ms six have: the first reading.
    ProgramRun result = run({"--idle-ms", "80", file});
    // At 160 ms, 7056 frames have passed and six blocks make 6144; a seventh would need 7168. The
    // 80 ms readout prints nothing at all, not even a status, so the first line carries the later
    // time.
    EXPECT_EQ(linesOf(result.out).at(0).substr(0, 6), "0.160\t") << result.out;

    // The last, short block ends the file: a file of exactly 100 ms is read
    // at 100 ms; one frame less and no readout falls within the file.
    const std::string exact = writeSound("exact.wav", sine(440.0, 4410), 1, kFloatWav);
    result = run({exact});
    EXPECT_EQ(result.out, "0.100\tF=439.9Hz\tA  (4) -0%\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string shorter = writeSound("shorter.wav", sine(440.0, 4409), 1, kFloatWav);
    result = run({shorter});
    // 4409 frames last just under 100 ms, so the default 100 ms readout never comes, and status 3
    // reports that nothing was shown.
    EXPECT_EQ(result.exitCode, 3) << result.err;
    EXPECT_EQ(result.out, "");
}

// A file the tuner shows nothing for is an error, not an empty success:
// one that holds no frames at all (whatever its header claims), and one
// that ends before the first readout shows a status or a reading.
TEST_F(Cli, FilesWithNoAudioToTuneFailWithOneLine)
{
    const std::string oggPath =
        writeSound("cut.ogg", sine(440.0, 88200), 1, SF_FORMAT_OGG | SF_FORMAT_VORBIS);
    const std::string whole = readFile(oggPath);
    // Must be an ASSERT: the copy below takes the first 6000 bytes through iterators, which would
    // run past the end of a shorter file.
    ASSERT_GT(whole.size(), 6000u) << "the Ogg file must be longer than its cut";
    const std::vector<unsigned char> ogg(whole.begin(), whole.begin() + 6000);  // no audio page
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        std::vector<std::string> arguments;
        const char* says;
    };
    // The first three cases hold no frames whatever the header says, and the message must give the
    // 0 frames found, not the size claimed. Ten hours are 36000 * 44100 * 2 = 3175200000 bytes,
    // more than a signed 32-bit int holds, hence the unsigned factors. The others hold some frames
    // but end before a first result, and their message gives the count and the rate: 2646 frames
    // are 60 ms.
    const Case cases[] = {
        {"claims-1mb.wav", wavBytes(44100, 1u << 20, {}), {}, "holds no audio (0 frames)"},
        {"claims-10h.wav",
         wavBytes(44100, 36000u * 44100u * 2u, {}),
         {},
         "holds no audio (0 frames)"},
        {"cut.ogg", ogg, {}, "holds no audio (0 frames)"},
        {"one-sample.wav", wavBytes(44100, 2, {8192}), {}, "1 frame at 44100 Hz"},
        {"one-sample.json.wav", wavBytes(44100, 2, {8192}), {"--json"}, "1 frame at 44100 Hz"},
        // 60 ms: readouts every 10 ms run, but the analysis has not yet
        // seen a whole block of 80 ms when the file ends.
        {"60ms.wav",
         wavBytes(44100, 2 * 2646, sine16(440.0, 2646, 44100)),
         {"--idle-ms", "10"},
         "2646 frames at 44100 Hz"},
        {"precise-99ms.wav",
         wavBytes(44100, 2 * 4409, sine16(440.0, 4409, 44100)),
         {"--analysis", "precise"},
         "4409 frames at 44100 Hz"},
    };
    for (const Case& c : cases) {
        // The case is const, so its arguments are copied before the file is added. The options
        // come first and the path last.
        std::vector<std::string> arguments = c.arguments;
        const std::string file = writeBytes(c.name, c.bytes);
        arguments.push_back(file);
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 3) << c.name << ": " << result.err;
        EXPECT_EQ(result.out, "") << c.name;
        expectOneMessage(result, {"'" + file + "'", c.says}, c.name);
    }
    // The boundaries: 100 ms of audio is read at 100 ms, and 10 ms
    // readouts show the first status once 80 ms have been seen.
    const std::string enough =
        writeBytes("100ms.wav", wavBytes(44100, 2 * 4410, sine16(440.0, 4410, 44100)));
    ProgramRun result = run({enough});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, "0.100\tF=439.9Hz\tA  (4) -0%\n");
    result = run({"--idle-ms", "10", enough});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // With readouts each 10 ms the number and kind of lines are not fixed here; it is enough that
    // the same 100 ms that sufficed above show something.
    EXPECT_FALSE(result.out.empty());
}

// Sample rates no audio file has are refused before anything is sized for
// them; libsndfile reads an AIFF rate of NaN or infinity as some huge rate.
TEST_F(Cli, RefusesSampleRatesNoAudioFileHas)
{
    // The length is given because the bytes include zeros; built from the literal alone, the
    // string would end at the first of them and the chunk would lack part of its rate.
    const std::string nan("\x7f\xff\xc0\x00\x00\x00\x00\x00\x00\x00", 10);
    const std::string infinity("\x7f\xff\x80\x00\x00\x00\x00\x00\x00\x00", 10);
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* says;
    };
    // For the two AIFF files only the range is expected in the message, because the number
    // libsndfile makes of such a rate is its own affair. The WAV cases lie one hertz outside each
    // limit and must be named exactly. Their data is sound, so only the rate can be the cause of
    // the refusal.
    const Case cases[] = {
        {"nan.aiff", aiffBytes(nan, 4410), "Hz is outside 1000 to 768000 Hz"},
        {"infinity.aiff", aiffBytes(infinity, 4410), "Hz is outside 1000 to 768000 Hz"},
        {"999.wav", wavBytes(999, 2 * 999, sine16(110.0, 999, 999)),
         "Sample rate 999 Hz is outside 1000 to 768000 Hz"},
        {"768001.wav", wavBytes(768001, 2 * 76801, sine16(440.0, 76801, 768001)),
         "Sample rate 768001 Hz is outside 1000 to 768000 Hz"},
    };
    for (const Case& c : cases) {
        const std::string file = writeBytes(c.name, c.bytes);
        const ProgramRun result = run({file});
        // A rate out of range counts as a file that cannot be read, status 1, and not as one
        // without audio, status 3.
        EXPECT_EQ(result.exitCode, 1) << c.name << ": " << result.err;
        EXPECT_EQ(result.out, "") << c.name;
        expectOneMessage(result, {"'" + file + "'", c.says}, c.name);
    }
    // The limits themselves are rates a file may have.
    struct Rate {
        uint32_t hz;
        const char* secondLine;
    };
    for (const Rate rate : {Rate{1000, "A  (2) "}, Rate{768000, "A  (4) "}}) {
        // At 1000 Hz a tone of 440 Hz would have little more than two samples per period, close to
        // the limit of 500 Hz; 110 Hz has about nine. Each file lasts one second, so it has as
        // many frames as its rate.
        const double toneHz = rate.hz == 1000 ? 110.0 : 440.0;
        const std::string file =
            writeBytes("limit.wav",
                       wavBytes(rate.hz, 2 * rate.hz, sine16(toneHz, int(rate.hz), int(rate.hz))));
        const ProgramRun result = run({file});
        EXPECT_EQ(result.exitCode, 0) << rate.hz << ": " << result.err;
        EXPECT_NE(result.out.find(rate.secondLine), std::string::npos)
            << rate.hz << ": " << result.out;
    }
}

TEST_F(Cli, UnreadableFilesFailWithOneLineNamingTheFile)
{
    const std::string garbage = path("garbage.wav");
    std::ofstream(garbage) << "This is not a sound file, only text pretending to be one.\n";
    const std::string missing = path("missing.flac");
    // Three different ways to fail: content that is no sound, a path that does not exist and a
    // path that is a directory. Each must end in the same form of message, naming the path as it
    // was given.
    for (const std::string& file : {garbage, missing, directory}) {
        const ProgramRun result = run({file});
        EXPECT_EQ(result.exitCode, 1) << file;
        EXPECT_EQ(result.out, "") << file;
        expectOneMessage(result, {"'" + file + "'"}, file);
    }
}

TEST_F(Cli, BadUsageExitsWithTwoAndSaysWhy)
{
    const std::string file = writeSound("a440.wav", sine(440.0, 4410), 1, kFloatWav);
    struct Case {
        std::vector<std::string> arguments;
        const char* mentions;
    };
    // Each row pairs an argument list with a piece of the message that must show which argument
    // was at fault. Values are quoted back as typed, even an empty one, which appears as two
    // quotes. The file itself is valid, so rows that include it fail on their arguments alone.
    const Case cases[] = {
        {{}, "Missing FILE"},
        {{"--frobnicate", file}, "'--frobnicate'"},
        {{"-x", file}, "'-x'"},
        {{file, file}, "Unexpected argument"},
        {{"--idle-ms", "0", file}, "'0'"},
        {{"--idle-ms", "abc", file}, "'abc'"},
        {{"--idle-ms", "-100", file}, "'-100'"},
        {{"--idle-ms", "99999999999", file}, "'99999999999'"},
        {{"--idle-ms=", file}, "''"},
        {{"--channel", "0", file}, "'0'"},
        {{"--channel", "1x", file}, "'1x'"},
        {{file, "--channel"}, "'--channel' needs a value"},
        {{"--device", "alpha", file}, "either --device or a FILE"},
        {{"--device", "alpha", "--channel", "1"}, "'--channel' is for files"},
        {{"--device="}, "Invalid device ''"},
        {{"--device"}, "'--device' needs a value"},
        {{"--list-devices", file}, "'--list-devices' takes no other"},
        {{"--list-devices", "--device", "alpha"}, "'--list-devices' takes no other"},
        {{"--json", "--list-devices"}, "'--list-devices' takes no other"},
        {{"--analysis", "fast", file}, "Invalid analysis 'fast'"},
        {{"--analysis=", file}, "Invalid analysis ''"},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run(c.arguments);
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        EXPECT_EQ(result.exitCode, 2) << shown;
        // A usage error leaves standard output empty, so a program reading the output through a
        // pipe is not handed help text as if it were readings.
        EXPECT_EQ(result.out, "") << shown;
        EXPECT_NE(result.err.find(c.mentions), std::string::npos) << shown << "-> " << result.err;
        EXPECT_NE(result.err.find("Usage: tuner-cli"), std::string::npos) << shown;
    }
}

// --reference takes any decimal number written the usual way and refuses
// one outside 400..480 Hz as it is written: no rounding into the range.
TEST_F(Cli, RefusesAReferenceThatIsNoNumberOrOutOfRangeSayingWhich)
{
    const std::string file = writeSound("a440.wav", sine(440.0, 4410), 1, kFloatWav);
    // Near misses of a decimal number: words and hexadecimal that strtod would accept, blanks
    // around the digits, an exponent without digits, a comma for the point and doubled signs.
    const char* const notNumbers[] = {"abc",  "nan",   "inf",   "0x1b8", " 442", "442 ",
                                      "442x", "4.4e",  "4.4e+", ".",     "+",    "-",
                                      "",     "442..", "4,42",  "1e2.5", "++442"};
    for (const char* value : notNumbers) {
        const ProgramRun result = run({"--reference", value, file});
        EXPECT_EQ(result.exitCode, 2) << value;
        EXPECT_EQ(result.out, "") << value;
        EXPECT_NE(result.err.find("Invalid reference '" + std::string(value) + "': not a number"),
                  std::string::npos)
            << value << " -> " << result.err;
        // A text that is no number must get only that message; naming the permitted range as well
        // would mix up the two kinds of refusal.
        EXPECT_EQ(result.err.find("400"), std::string::npos) << value << " -> " << result.err;
    }
    // Floats near 480 lie about 0.00003 apart, so 480.0000001 would become exactly 480 if it were
    // converted to a float before the check, and 399.99999 would become 400. 1e999 is too large
    // for a double and 1e-999 too small, yet both are well-formed numbers and must be refused for
    // their range.
    const char* const outOfRange[] = {"399.99999", "480.0000001", "480.01", "-442",
                                      "0",         "4.81e2",      "1e999",  "1e-999"};
    for (const char* value : outOfRange) {
        const ProgramRun result = run({"--reference", value, file});
        EXPECT_EQ(result.exitCode, 2) << value;
        EXPECT_EQ(result.out, "") << value;
        EXPECT_NE(result.err.find("Invalid reference '" + std::string(value) +
                                  "': A4 must be from 400 to 480 Hz"),
                  std::string::npos)
            << value << " -> " << result.err;
    }
}

// The reference in JSON is the one the deviation is named against, printed
// in the fewest digits (at least one decimal) that give it back exactly: a
// reference of up to four decimals as it was typed.
TEST_F(Cli, JsonPrintsTheReferenceTheDeviationUses)
{
    const std::string file = writeSound("a440.wav", sine(440.0, 44100), 1, kFloatWav);
    struct Case {
        const char* typed;
        const char* printed;
    };
    // Rows cover a trailing point, a leading point, a plus sign and exponents, which print in
    // plain form with at least one decimal. Between 256 and 512 floats are about 0.00003 apart, so
    // neighbours in the fourth decimal stay distinct and 441.1234 can come back as typed.
    const Case cases[] = {
        {"441.06", "441.06"},     {"442", "442.0"},         {"442.", "442.0"},
        {"+442", "442.0"},        {"4.4e2", "440.0"},       {"4.8E+2", "480.0"},
        {"400", "400.0"},         {"480.000", "480.0"},     {".4415e3", "441.5"},
        {"415.3", "415.3"},       {"466.16", "466.16"},     {"441.1234", "441.1234"},
        {"479.9999", "479.9999"}, {"400.0001", "400.0001"},
    };
    for (const Case& c : cases) {
        const ProgramRun result = run({"--json", "--reference", c.typed, file});
        ASSERT_EQ(result.exitCode, 0) << c.typed << ": " << result.err;
        const std::string last = linesOf(result.out).back();
        EXPECT_EQ(jsonField(last, "reference"), c.printed) << c.typed;
        // Named against the printed reference, the printed frequency has
        // the printed deviation from its nearest note (to its decimal).
        const double fromA4 = 1200.0 * std::log2(std::stod(jsonField(last, "frequencyHz")) /
                                                 std::stod(jsonField(last, "reference")));
        // Takes away the nearest whole number of semitones. With the reference at 480, a reading
        // of 439.9 Hz is about 151 cents below A4; the nearest note is 200 below, which leaves
        // about +49.
        const double fromNote = fromA4 - 100.0 * std::round(fromA4 / 100.0);
        // The deviation is printed to a tenth, so it may be off by 0.05 from rounding; the extra
        // 0.001 is for the rounding of the printed frequency.
        EXPECT_NEAR(std::stod(jsonField(last, "deviation")), fromNote, 0.051)
            << c.typed << ": " << last;
    }
    // More digits than a float holds: the float used is printed, which
    // reads back as itself.
    const ProgramRun result = run({"--json", "--reference=441.123456789", file});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string reference = jsonField(linesOf(result.out).at(0), "reference");
    // The comparison is between floats, since the text may differ from what was typed as long as
    // it reads back to the same value. The next check demands that it is also shorter, so surplus
    // digits are not simply echoed.
    EXPECT_EQ(std::strtof(reference.c_str(), nullptr), std::strtof("441.123456789", nullptr))
        << reference;
    EXPECT_LT(reference.size(), std::string("441.123456789").size()) << reference;
}

// A pure major third: equal temperament but for E, 5/4 above C.
const char kPureThirdScala[] = "! pure-third.scl\n"
                               "Equal with a pure third\n"
                               " 12\n"
                               "!\n"
                               "100.0\n200.0\n300.0\n5/4\n500.0\n600.0\n700.0\n800.0\n900.0\n"
                               "1000.0\n1100.0\n2/1\n";

// Takes a note spelled with a capital letter, an optional sharp and one octave digit, such as F#2.
// Flats are not in the table, so callers must use the sharp name.
double equalTemperedHz(const char* note)
{
    // Two characters for each semitone from C upwards, with a blank after plain letters, so half
    // of a name's position is its pitch class: "A " is found at 18, which gives 9.
    const std::string names = "C C#D D#E F F#G G#A A#B ";
    const std::string text = note;
    const size_t letters = text.size() - 1;
    // The blank added to a single letter makes C match "C " and keeps the pieces two characters
    // wide, so a match starts at an even position.
    const int pitchClass = int(names.find(text.substr(0, letters) + (letters == 1 ? " " : ""))) / 2;
    const int octave = text.back() - '0';
    // Counts semitones from C of octave -1, where A4 is 69. For A2 that is 12 * 3 + 9 = 45, 24
    // below A4, which gives 440 / 4 = 110 Hz.
    return 440.0 * std::pow(2.0, (12 * (octave + 1) + pitchClass - 69) / 12.0);
}

// Negative cents flatten: 110 Hz with -70 becomes about 105.64 Hz, and 1200 would double the
// frequency.
double sharpenedByCents(double frequencyHz, double cents)
{
    return frequencyHz * std::pow(2.0, cents / 1200.0);
}

// A number printed with exactly one decimal.
bool hasOneDecimal(const std::string& number)
{
    const size_t point = number.find('.');
    // The test against npos is needed and comes first: npos + 2 wraps round to 1, which would let
    // a single digit such as "5" pass. A digit or sign must stand before the point, so ".5" fails.
    return point != std::string::npos && point + 2 == number.size() && point > 0;
}

// --tuning, --capo, --temperament and --key: the precise analysis (implied)
// names each reading by the tuning's nearest string or the temperament's
// note, in JSON with the tuning, the string, the target and its frequency,
// and the deviation from the target to a tenth.
TEST_F(Cli, NamesReadingsByTheTuningAndTemperamentGiven)
{
    std::ofstream(path("pure-third.scl")) << kPureThirdScala;
    struct Case {
        std::vector<std::string> arguments;
        double toneHz;
        const char* tuning;
        const char* string;  // "" when chromatic
        const char* target;
        double targetHz;
        double deviationCents;
    };
    const double a2 = equalTemperedHz("A2");
    const double fSharp2 = equalTemperedHz("F#2");
    const double b3 = equalTemperedHz("B3");
    const double e4 = equalTemperedHz("E4");
    // A2 70 cents flat is nearer to G#2, so reading it as A2 shows that only the strings are
    // candidates. A capo of 2 raises E2 to F#2, and B3-2 sets a string 2 cents low, so a true B3
    // is 2 cents sharp of it. A pure third is 386.31 cents, 13.69 below the tempered 400: it moves
    // E in the default key and B in the key of G.
    const Case cases[] = {
        {{"--tuning", "guitar-standard"},
         sharpenedByCents(a2, -70),
         "guitar-standard",
         "5",
         "A2",
         a2,
         -70.0},
        {{"--tuning=guitar-standard", "--capo=2"},
         sharpenedByCents(fSharp2, 5),
         "guitar-standard",
         "6",
         "F#2",
         fSharp2,
         5.0},
        {{"--tuning", "D2 A2 D3 G3 B3-2 E4"},
         b3,
         "custom",
         "2",
         "B3",
         sharpenedByCents(b3, -2),
         2.0},
        {{"--tuning", "ukulele", "--reference", "442"}, 440.0, "ukulele", "1", "A4", 442.0, -7.9},
        {{"--temperament", "just"}, e4, "chromatic", "", "E4", sharpenedByCents(e4, -13.69), 13.7},
        {{"--temperament", "just", "--key", "G"},
         b3,
         "chromatic",
         "",
         "B3",
         sharpenedByCents(b3, -13.69),
         13.7},
        {{"--temperament", "equal", "--key", "Bb"}, e4, "chromatic", "", "E4", e4, 0.0},
        {{"--analysis", "precise", "--tuning", "chromatic", "--temperament",
          path("pure-third.scl")},
         e4,
         "chromatic",
         "",
         "E4",
         sharpenedByCents(e4, -13.69),
         13.7},
        {{"--analysis", "precise"}, 440.0, "chromatic", "", "A4", 440.0, 0.0},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        const std::string file = writeSound("tone.wav", sine(c.toneHz, 44100), 1, kFloatWav);
        std::vector<std::string> arguments = c.arguments;
        // The copy leaves the table untouched. The options keep their order, with --json in front
        // and the file last.
        arguments.insert(arguments.begin(), "--json");
        arguments.push_back(file);
        const ProgramRun result = run(arguments);
        ASSERT_EQ(result.exitCode, 0) << shown << result.err;
        const std::string last = linesOf(result.out).back();
        EXPECT_TRUE(isFlatJsonObject(last)) << last;
        EXPECT_EQ(jsonField(last, "analysis"), "\"precise\"") << shown;
        EXPECT_EQ(jsonField(last, "tuning"), "\"" + std::string(c.tuning) + "\"") << shown;
        // The string number is a bare JSON number, so it is compared without quotes, and the empty
        // text of chromatic cases means that the key is absent. The last string listed is number
        // 1, so A2 in the standard guitar tuning is 5.
        EXPECT_EQ(jsonField(last, "string"), c.string) << shown;
        EXPECT_EQ(jsonField(last, "target"), "\"" + std::string(c.target) + "\"") << shown;
        EXPECT_NEAR(std::stod(jsonField(last, "targetHz")), c.targetHz, 0.0011) << shown;
        const std::string deviation = jsonField(last, "deviation");
        EXPECT_TRUE(hasOneDecimal(deviation)) << shown << deviation;
        // Allows one step of the printed tenth in either direction. hasOneDecimal has checked the
        // form before, as a tolerance alone would accept any number of digits.
        EXPECT_NEAR(std::stod(deviation), c.deviationCents, 0.11) << shown << last;
    }
}

// Text: the note (in a tuning, the string too), the deviation to a tenth
// and the frequency; statuses as the described tuner shows them. The
// standard analysis's lines carry none of it.
TEST_F(Cli, PrintsThePreciseReadingAsNoteDeviationAndFrequency)
{
    std::vector<float> tone = sine(sharpenedByCents(equalTemperedHz("A2"), -70), 44100);
    // resize fills the second half with zeros, so the display has to go from a reading to a status
    // within one file.
    tone.resize(2 * 44100, 0.0f);  // and a second of silence
    const std::string file = writeSound("a2-flat.wav", tone, 1, kFloatWav);
    const ProgramRun result = run({"--tuning", "guitar-standard", file});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::vector<std::string> lines = linesOf(result.out);
    ASSERT_GE(lines.size(), 2u) << result.out;
    // The first five characters are the time, such as 0.100. They are cut off because the moment
    // of the change is not what is tested here.
    EXPECT_EQ(lines.front().substr(5), "\tA2 string 5\t-70.0 cents\t105.64 Hz") << result.out;
    EXPECT_EQ(lines.back().substr(5), "\tNo\tSignal") << result.out;
    EXPECT_EQ(lines.size(), 2u) << "the display changed only once: " << result.out;

    // Chromatic, the same tone is nearest to the note below.
    const ProgramRun chromatic = run({"--analysis", "precise", file});
    ASSERT_EQ(chromatic.exitCode, 0) << chromatic.err;
    // The same tone is 70 cents below A2 and 30 above G#2, and the chromatic reading takes the
    // nearer one. The frequency stays the same; only the name and the deviation change.
    EXPECT_EQ(linesOf(chromatic.out).front().substr(5), "\tG#2\t+30.0 cents\t105.64 Hz");

    // A tone in tune shows +0.0 throughout, never -0.0 when a hair flat: the
    // display does not change.
    const std::string a440 = writeSound("a440.wav", sine(440.0, 44100), 1, kFloatWav);
    const ProgramRun inTune = run({"--analysis", "precise", a440});
    // Comparing the whole output also checks that one line was printed for the full second, which
    // a flicker between +0.0 and -0.0 would break.
    EXPECT_EQ(inTune.out, "0.100\tA4\t+0.0 cents\t440.00 Hz\n");
    const ProgramRun inTuneJson = run({"--json", "--analysis", "precise", a440});
    for (const std::string& line : linesOf(inTuneJson.out))
        EXPECT_EQ(jsonField(line, "deviation"), "0.0") << line;

    const ProgramRun standard = run({"--json", "--analysis", "standard", file});
    ASSERT_EQ(standard.exitCode, 0) << standard.err;
    for (const std::string& line : linesOf(standard.out)) {
        // These keys belong to the precise analysis only, and the empty text shows that the
        // standard one leaves them out altogether.
        for (const char* field : {"tuning", "string", "target", "targetHz"})
            EXPECT_EQ(jsonField(line, field), "") << line;
    }
    // Statuses of the precise analysis name the tuning too.
    const ProgramRun json = run({"--json", "--tuning", "bass-5", file});
    // The last line falls into the silent half of the file, so it is a status: the tuning is known
    // without a reading, but there is no target to name.
    const std::string status = linesOf(json.out).back();
    EXPECT_EQ(jsonField(status, "kind"), "\"status\"") << status;
    EXPECT_EQ(jsonField(status, "tuning"), "\"bass-5\"") << status;
    EXPECT_EQ(jsonField(status, "target"), "") << status;
}

TEST_F(Cli, ListsTheBuiltInTuningsAndTemperaments)
{
    ProgramRun result = run({"--list-tunings"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> names;
    for (const std::string& line : linesOf(result.out)) {
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        // The part before the tab is the name that --tuning accepts; what follows describes it.
        names.push_back(line.substr(0, tab));
    }
    const std::vector<std::string> tunings = {"guitar-standard",
                                              "guitar-drop-d",
                                              "guitar-half-step-down",
                                              "guitar-full-step-down",
                                              "guitar-drop-c",
                                              "guitar-open-g",
                                              "guitar-open-d",
                                              "guitar-open-e",
                                              "guitar-dadgad",
                                              "guitar-7-string",
                                              "bass-4",
                                              "bass-5",
                                              "bass-6",
                                              "bass-drop-d",
                                              "ukulele",
                                              "ukulele-low-g",
                                              "ukulele-baritone",
                                              "mandolin",
                                              "violin",
                                              "viola",
                                              "cello",
                                              "double-bass",
                                              "banjo-open-g"};
    // Compares names and order exactly, so adding, renaming or moving a built-in tuning needs the
    // same change in this list.
    EXPECT_EQ(names, tunings);
    EXPECT_NE(result.out.find("guitar-standard\tE2 A2 D3 G3 B3 E4\n"), std::string::npos);
    // These tunings are written with flats, as Eb2 and not D#2, and the strings stand in the
    // tuning's own order, which for the banjo starts with its high G4.
    EXPECT_NE(result.out.find("guitar-half-step-down\tEb2 Ab2 Db3 Gb3 Bb3 Eb4\n"),
              std::string::npos);
    EXPECT_NE(result.out.find("banjo-open-g\tG4 D3 G3 B3 D4\n"), std::string::npos);

    result = run({"--list-temperaments"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    names.clear();
    for (const std::string& line : linesOf(result.out)) {
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        EXPECT_GT(line.size(), tab + 1) << "a description: " << line;
        names.push_back(line.substr(0, tab));
    }
    // The parentheses round the vector keep the preprocessor from taking the commas in the braces
    // as separators between macro arguments.
    EXPECT_EQ(names,
              (std::vector<std::string>{"equal", "just", "pythagorean", "meantone", "werckmeister3",
                                        "kirnberger3", "vallotti", "young"}));
}

// A bad instrument option: exit 2, one line first on stderr that names the
// option's value and says what is wrong, then the synopsis.
TEST_F(Cli, RefusesBadInstrumentOptionsSayingWhy)
{
    const std::string file = writeSound("a440.wav", sine(440.0, 4410), 1, kFloatWav);
    // A well-formed scale that is refused for its size alone: it has seven notes where twelve are
    // needed. The other file breaks on its fifth line, where a word stands in place of a pitch,
    // and the message must name that line.
    std::ofstream(path("seven.scl")) << "Seven notes\n7\n200.0\n400.0\n500.0\n700.0\n900.0\n"
                                        "1100.0\n2/1\n";
    std::ofstream(path("broken.scl")) << "Broken\n12\n100.0\n200.0\nthree\n";
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::string> mentions;
    };
    // The mentions of a row must all stand in the first line of the message. The rows cover
    // unknown names, texts that do not parse, values out of range and options that need or exclude
    // another. Some pairs differ only in order, such as --strum before or after --analysis, so
    // that a refusal does not depend on which came first. Eight strings are one more than --strum
    // reads.
    const Case cases[] = {
        {{"--tuning", "guitar-standart"}, {"Unknown tuning 'guitar-standart'", "--list-tunings"}},
        {{"--tuning", "E2 A2 H3"}, {"Invalid tuning 'E2 A2 H3'", "\"H3\""}},
        {{"--tuning", "E2 A2+x"}, {"Invalid tuning 'E2 A2+x'", "\"A2+x\""}},
        {{"--tuning", ""}, {"Invalid tuning ''", "no strings"}},
        {{"--tuning", "bass-4", "--capo", "8"}, {"Invalid capo '8'", "0 to 7"}},
        {{"--tuning", "bass-4", "--capo", "-1"}, {"Invalid capo '-1'"}},
        {{"--capo", "2"}, {"'--capo' needs a --tuning"}},
        {{"--tuning", "chromatic", "--capo", "2"}, {"'--capo' needs a --tuning"}},
        {{"--key", "H"}, {"Invalid key 'H'"}},
        {{"--key", "C4"}, {"Invalid key 'C4'"}},
        {{"--temperament", "mean"}, {"Unknown temperament 'mean'", "meantone", ".scl"}},
        {{"--temperament", path("missing.scl")},
         {"Cannot read Scala file '" + path("missing.scl") + "'", "no such file"}},
        {{"--temperament", directory}, {"Cannot read Scala file '" + directory + "'"}},
        {{"--temperament", path("seven.scl")},
         {"Invalid Scala file '" + path("seven.scl") + "'", "7 notes", "12-note"}},
        {{"--temperament", path("broken.scl")},
         {"Invalid Scala file '" + path("broken.scl") + "'", "line 5", "\"three\""}},
        {{"--analysis", "standard", "--tuning", "bass-4"},
         {"'--tuning' is for the precise analysis", "--analysis standard"}},
        {{"--key", "D", "--analysis=standard"}, {"'--key' is for the precise analysis"}},
        {{"--list-tunings", "--json"}, {"'--list-tunings' takes no other"}},
        {{"--list-temperaments", "--list-tunings"}, {"'--list-temperaments' takes no other"}},
        {{"--strum"}, {"'--strum' needs a --tuning", "chromatic"}},
        {{"--strum", "--temperament", "just"}, {"'--strum' needs a --tuning"}},
        {{"--strum", "--tuning", "chromatic"}, {"'--strum' needs a tuning with strings"}},
        {{"--tuning", "E1 A1 D2 G2 C3 F3 A3 D4", "--strum"},
         {"'--strum' reads at most 7 strings", "has 8"}},
        {{"--strum", "--analysis", "standard", "--tuning", "guitar-standard"},
         {"'--strum' is for the precise analysis", "--analysis standard"}},
        {{"--analysis=standard", "--strum"}, {"'--strum' is for the precise analysis"}},
        {{"--list-tunings", "--strum"}, {"'--list-tunings' takes no other"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        std::string shown;
        for (const std::string& argument : arguments)
            shown += argument + " ";
        // Added after shown is built, so failure messages leave the path out. The file is valid
        // and would be read, which leaves the options as the only reason to fail.
        arguments.push_back(file);
        const ProgramRun result = run(arguments);
        EXPECT_EQ(result.exitCode, 2) << shown;
        EXPECT_EQ(result.out, "") << shown;
        const std::vector<std::string> lines = linesOf(result.err);
        // Guards the uses of lines[0] and lines[1] below: the message and at least the first line
        // of the synopsis have to be there.
        ASSERT_GE(lines.size(), 2u) << shown << result.err;
        const std::string& first = lines[0];
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(first[0]))) << first;
        EXPECT_NE(first.back(), '.') << first;
        for (const std::string& mention : c.mentions)
            EXPECT_NE(first.find(mention), std::string::npos) << shown << "-> " << first;
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the line begins with the synopsis.
        EXPECT_EQ(lines[1].rfind("Usage: tuner-cli", 0), 0u) << shown << result.err;
    }
}

// One string of a strum as a --strum --json line gives it: null (absent)
// or its fields as text.
struct StrumEntry {
    // False stands for a null entry: the string has no reading at that readout, and the three
    // texts stay empty.
    bool read = false;
    // Kept with its JSON quotes, as jsonField returns it. The two numbers stay text as well,
    // because the tests check how many decimals are printed and that -0.0 does not occur.
    std::string target;
    std::string frequencyHz;
    std::string deviation;
};

// The "strings" array of a --strum --json line, entry by entry; the line
// without it must be a flat object and every entry one too. Empty (and a
// failure) when the line has no such array.
std::vector<StrumEntry> strumEntriesOf(const std::string& line)
{
    // The comma before the key is part of the marker, so cutting the line here leaves an object
    // that lacks only its closing brace.
    const std::string marker = ",\"strings\":[";
    const size_t start = line.find(marker);
    // Searched from the back, so this is the end of the array together with the end of the whole
    // object.
    const size_t end = line.rfind("]}");
    if (start == std::string::npos || end == std::string::npos || end < start) {
        ADD_FAILURE() << "no strings: " << line;
        return {};
    }
    // Puts back the brace that the cut removed, so the ordinary fields get the same grammar check
    // as a line without strings.
    EXPECT_TRUE(isFlatJsonObject(line.substr(0, start) + "}")) << line;
    EXPECT_EQ(end + 2, line.size()) << "strings ends the line: " << line;
    std::vector<StrumEntry> entries;
    for (size_t at = start + marker.size(); at < end;) {
        StrumEntry entry;
        size_t next = 0;
        if (line.compare(at, 4, "null") == 0) {
            next = at + 4;
        } else {
            // Entries hold no nested objects, so the first closing brace ends this one. The search
            // finds one in any case, since the line itself ends with a brace after at.
            next = line.find('}', at) + 1;
            const std::string object = line.substr(at, next - at);
            EXPECT_TRUE(isFlatJsonObject(object)) << object;
            entry = {true, jsonField(object, "target"), jsonField(object, "frequencyHz"),
                     jsonField(object, "deviation")};
        }
        entries.push_back(entry);
        // After an entry there may be only a comma or the end of the array. Returning early keeps
        // a malformed line from being read on from a wrong position.
        if (next < end && line[next] != ',') {
            ADD_FAILURE() << "malformed strings at " << next << ": " << line;
            return entries;
        }
        // Steps over the comma, or past the end after the last entry, which ends the loop.
        at = next + 1;
    }
    return entries;
}

// A number printed with exactly two decimals.
bool hasTwoDecimals(const std::string& number)
{
    // In 105.64 the point is at 3 and the size is 6. As with one decimal, npos has to be ruled out
    // first, since npos + 3 wraps round to 2.
    const size_t point = number.find('.');
    return point != std::string::npos && point + 3 == number.size() && point > 0;
}

// One strum and the instrument it is played on, used for both the JSON and the text test.
struct StrumFileCase {
    const char* name;
    std::vector<std::string> instrument;  // --tuning ... [--capo ...]
    std::vector<const char*> targets;     // every string's, as the tuning writes it
    // The index of a played string counts from 0 in the order of targets, unlike the string number
    // that the program prints, which counts from the last string.
    std::vector<tuner::testing::StrummedString> played;
};

// Strings struck one after another, apartSeconds apart, each centsOff its
// target; the wound low strings stiffer than the plain ones above them.
std::vector<tuner::testing::StrummedString>
strummed(const std::vector<int>& order, double apartSeconds, const std::vector<double>& centsOff)
{
    std::vector<tuner::testing::StrummedString> strings;
    for (size_t k = 0; k < order.size(); ++k) {
        // The strings start apartSeconds after one another in the order given: six strings 0.03 s
        // apart begin at 0, 0.03 and so on up to 0.15. centsOff must hold an entry for each one in
        // order, as they are paired by position and not by string.
        tuner::testing::StrummedString string{order[k], centsOff[k],
                                              apartSeconds * static_cast<double>(k)};
        // Goes by the string's position in the tuning, so the first three count as wound whatever
        // the tuning is.
        string.inharmonicity = order[k] < 3 ? 1.5e-4 : 0.6e-4;
        strings.push_back(string);
    }
    return strings;
}

// The instrument's arguments have fixed places that strumTargetsHz relies on: the tuning second
// and the capo's fret, if there is one, fourth. The cases cover a full strum, a partial one, a
// single string, a capo that changes the spelled names (Eb2 becomes F2 at the second fret) and
// seven strings, the most that --strum reads. Strings left out of a case must stay unread.
const StrumFileCase kStrumFileCases[] = {
    {"downstroke",
     {"--tuning", "guitar-standard"},
     {"E2", "A2", "D3", "G3", "B3", "E4"},
     strummed({0, 1, 2, 3, 4, 5}, 0.03, {4.0, -3.0, 2.0, -5.0, 3.0, -2.0})},
    {"partial strum",
     {"--tuning", "guitar-standard"},
     {"E2", "A2", "D3", "G3", "B3", "E4"},
     strummed({0, 1, 2}, 0.02, {-6.0, 0.0, 7.0})},
    {"single string",
     {"--tuning", "guitar-drop-d"},
     {"D2", "A2", "D3", "G3", "B3", "E4"},
     strummed({0}, 0.0, {-12.0})},
    {"flats under a capo",
     {"--tuning", "guitar-half-step-down", "--capo", "2"},
     {"F2", "Bb2", "Eb3", "Ab3", "C4", "F4"},
     strummed({1, 3}, 0.02, {5.0, -4.0})},
    {"seven strings",
     {"--tuning", "B1 E2 A2 D3 G3 B3 E4"},
     {"B1", "E2", "A2", "D3", "G3", "B3", "E4"},
     strummed({0, 1, 2, 3, 4, 5, 6}, 0.02, {3.0, -2.0, 0.0, 4.0, -3.0, 1.0, -1.0})},
};

// The targets of a case's tuning, capo included, in equal temperament at
// A4 = 440 Hz.
std::vector<double> strumTargetsHz(const std::vector<std::string>& instrument)
{
    auto tuning = tuner::Tuning::builtIn(instrument[1]);
    // A text that is no built-in name, such as a list of notes, is parsed as a custom tuning, so
    // both kinds of case can share this function.
    if (!tuning) {
        tuning = tuner::Tuning::fromText("custom", instrument[1]);
    }
    // More than three arguments means that --capo and its fret follow the tuning. The capo has to
    // be applied before the targets are built, since it shifts them.
    if (instrument.size() > 3) {
        tuning = tuning.value->withCapo(std::stoi(instrument[3]));
    }
    // Uses the library's own targets, so the synthesised strings are detuned from the same
    // frequencies that the program measures against.
    const auto targets = tuner::TuningTargets::build(*tuning.value, tuner::Temperament());
    std::vector<double> hz;
    for (const tuner::StringTarget& target : targets.value->targets()) {
        hz.push_back(target.frequencyHz);
    }
    return hz;
}

// --strum --json: every line, status or reading, ends with every string of
// the tuning in its order: the played strings read near their truth once
// the strum has rung for half a second, every other string null
// throughout; the single note's fields stay.
TEST_F(Cli, ReadsEveryStringOfAStrumInJson)
{
    constexpr double kSeconds = 2.0;
    constexpr int kRate = 44100;
    for (const StrumFileCase& c : kStrumFileCases) {
        SCOPED_TRACE(c.name);
        const std::vector<double> targetsHz = strumTargetsHz(c.instrument);
        // Must hold before the targets, the flags and the entries are indexed side by side below.
        ASSERT_EQ(targetsHz.size(), c.targets.size());
        const std::string file =
            writeSound("strum.wav", tuner::testing::strum(c.played, targetsHz, kSeconds, kRate), 1,
                       kFloatWav, kRate);
        std::vector<std::string> arguments = {"--strum", "--json"};
        arguments.insert(arguments.end(), c.instrument.begin(), c.instrument.end());
        arguments.push_back(file);
        const ProgramRun result = run(arguments);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        // Marks which strings sound and finds the start of the last one, since readings can be
        // judged only when the whole strum is ringing.
        std::vector<bool> played(c.targets.size(), false);
        double lastOnset = 0.0;
        for (const tuner::testing::StrummedString& string : c.played) {
            played[static_cast<size_t>(string.index)] = true;
            lastOnset = std::max(lastOnset, string.onsetSeconds);
        }
        int steadyReadouts = 0;
        std::vector<int> goodReadings(c.targets.size(), 0);
        const std::vector<std::string> lines = linesOf(result.out);
        ASSERT_EQ(lines.size(), static_cast<size_t>(kSeconds * 10)) << "one line per readout";
        for (const std::string& line : lines) {
            EXPECT_EQ(jsonField(line, "analysis"), "\"precise\"") << line;
            EXPECT_NE(jsonField(line, "kind"), "") << line;
            EXPECT_NE(jsonField(line, "tuning"), "") << line;
            const std::vector<StrumEntry> entries = strumEntriesOf(line);
            ASSERT_EQ(entries.size(), c.targets.size()) << line;
            // For six strings 0.03 s apart the last starts at 0.15 s, so readouts from 0.7 to 2.0
            // s count as steady, 14 in all.
            const bool steady = std::stod(jsonField(line, "time")) >= lastOnset + 0.5;
            steadyReadouts += steady ? 1 : 0;
            for (size_t i = 0; i < entries.size(); ++i) {
                const StrumEntry& entry = entries[i];
                // A null is accepted here even for a string that was played. It is not forgotten:
                // a steady readout without a value adds nothing to goodReadings, which is checked
                // at the end.
                if (!entry.read) {
                    continue;
                }
                // Applies from the first line on, before the strum is steady: a string that was
                // not struck may not be reported even for a moment, for instance from another
                // string's overtones.
                EXPECT_TRUE(played[i]) << "string " << i << " was not played: " << line;
                EXPECT_EQ(entry.target, "\"" + std::string(c.targets[i]) + "\"") << line;
                ASSERT_TRUE(hasTwoDecimals(entry.frequencyHz)) << line;
                ASSERT_TRUE(hasOneDecimal(entry.deviation)) << line;
                EXPECT_NE(entry.deviation, "-0.0") << line;
                // The two numbers say the same: the deviation is the
                // frequency's from the target.
                const double deviation = std::stod(entry.deviation);
                // The tolerance covers the rounding of both numbers. At B1, about 61.7 Hz, half a
                // hundredth of a hertz is 0.14 cents, and the tenth of the deviation adds 0.05,
                // which makes 0.19 at worst.
                EXPECT_NEAR(1200.0 * std::log2(std::stod(entry.frequencyHz) / targetsHz[i]),
                            deviation, 0.2)
                    << line;
                if (!steady) {
                    continue;
                }
                // Finds how far this string was detuned. A reading within 1.5 cents of that counts
                // as good; a worse one is not a failure by itself.
                for (const tuner::testing::StrummedString& string : c.played) {
                    if (static_cast<size_t>(string.index) == i &&
                        std::fabs(deviation - string.centsOffTarget) <= 1.5) {
                        ++goodReadings[i];
                    }
                }
            }
        }
        // Makes sure that the share below is taken of enough readouts; with none, a demand of zero
        // would be met by anything.
        ASSERT_GE(steadyReadouts, 10);
        for (const tuner::testing::StrummedString& string : c.played) {
            // With 14 steady readouts 85 percent is 11.9, so 12 of them must be good, which leaves
            // room for two missing or stray ones.
            EXPECT_GE(goodReadings[static_cast<size_t>(string.index)], 0.85 * steadyReadouts)
                << "string " << string.index << " read within 1.5 cents at too few of "
                << steadyReadouts << " steady readouts:\n"
                << result.out;
        }

        // Without --strum, the same lines carry no strings.
        arguments.erase(arguments.begin());
        const ProgramRun single = run(arguments);
        ASSERT_EQ(single.exitCode, 0) << single.err;
        for (const std::string& line : linesOf(single.out)) {
            EXPECT_TRUE(isFlatJsonObject(line)) << line;
            EXPECT_EQ(line.find("\"strings\""), std::string::npos) << line;
        }
    }
}

// --strum text: after the time, every string's target and deviation to a
// tenth (or "--"), in the tuning's order, the names padded to the longest
// and the deviations aligned: the same readings as the JSON lines of the
// same readouts, printed when the line changes.
TEST_F(Cli, PrintsEveryStringOfAStrumOnOneAlignedLine)
{
    for (const StrumFileCase& c : kStrumFileCases) {
        SCOPED_TRACE(c.name);
        const std::string file = writeSound(
            "strum.wav", tuner::testing::strum(c.played, strumTargetsHz(c.instrument), 2.0, 44100),
            1, kFloatWav);
        std::vector<std::string> arguments = {"--strum"};
        arguments.insert(arguments.end(), c.instrument.begin(), c.instrument.end());
        arguments.push_back(file);
        const ProgramRun text = run(arguments);
        ASSERT_EQ(text.exitCode, 0) << text.err;
        // The second run has the same file and instrument, so its readouts are the ones that the
        // text run showed, and the expected text can be built from them.
        arguments.insert(arguments.begin(), "--json");
        const ProgramRun json = run(arguments);
        ASSERT_EQ(json.exitCode, 0) << json.err;
        std::vector<std::string> expectedLines;
        size_t nameWidth = 0;
        for (const char* target : c.targets) {
            nameWidth = std::max(nameWidth, std::string(target).size());
        }
        for (const std::string& line : linesOf(json.out)) {
            std::string expected = jsonField(line, "time") + "\t";
            const std::vector<StrumEntry> entries = strumEntriesOf(line);
            ASSERT_EQ(entries.size(), c.targets.size());
            for (size_t i = 0; i < entries.size(); ++i) {
                std::string name = c.targets[i];
                // Pads shorter names on the right, so that with Bb2 and F2 in one tuning the
                // deviations still line up.
                name.resize(nameWidth, ' ');
                std::string deviation = "--";
                if (entries[i].read) {
                    // JSON writes no plus sign, but the text does, for zero as well: 4.0 becomes
                    // +4.0 and 0.0 becomes +0.0.
                    const bool sharp = entries[i].deviation[0] != '-';
                    deviation = (sharp ? "+" : "") + entries[i].deviation;
                }
                // Aligns to the right in five characters: "--" gets three blanks, "+4.0" gets one
                // and "-12.0" none.
                deviation.insert(0, deviation.size() < 5 ? 5 - deviation.size() : 0, ' ');
                expected += (i > 0 ? "  " : "") + name + " " + deviation;
            }
            const size_t tab = expected.find('\t');
            // Compares only what follows the time. The time differs at each readout and would
            // otherwise make every line count as a change.
            if (expectedLines.empty() || expectedLines.back().substr(expectedLines.back().find(
                                             '\t')) != expected.substr(tab)) {
                expectedLines.push_back(expected);
            }
        }
        EXPECT_EQ(linesOf(text.out), expectedLines);
        EXPECT_GE(expectedLines.size(), 2u) << "the strings came to be read";
    }
}

TEST_F(Cli, HelpAndVersionSucceed)
{
    ProgramRun result = run({"--help"});
    EXPECT_EQ(result.exitCode, 0);
    // The help was asked for, so it goes to standard output with status 0, unlike the synopsis
    // after a usage error, which goes to standard error.
    EXPECT_EQ(result.out.rfind("Usage: tuner-cli", 0), 0u) << result.out;
    EXPECT_NE(result.out.find("--channel N"), std::string::npos);
    EXPECT_NE(result.out.find("--device NAME"), std::string::npos);
    EXPECT_NE(result.out.find("description<TAB>PCM name"), std::string::npos);
    // What a file may be and what becomes of one that holds no audio.
    EXPECT_NE(result.out.find("sample rate, 1000 to 768000 Hz"), std::string::npos);
    EXPECT_NE(result.out.find("3 a FILE with no audio to tune"), std::string::npos);
    EXPECT_NE(result.out.find("from 400 to 480 inclusive"), std::string::npos);
    EXPECT_EQ(result.err, "");
    result = run({"-h"});
    EXPECT_EQ(result.exitCode, 0);
    result = run({"--version"});
    EXPECT_EQ(result.exitCode, 0);
    // Compares the whole output, so this line has to change together with the program's version.
    EXPECT_EQ(result.out, "tuner-cli 1.1.4\n");
}

// The example is the six open strings, D 20 cents flat,
// B 12 sharp, high E 6 flat, each followed by silence.
TEST_F(Cli, ReadsTheBundledExampleAsTheSixOpenStrings)
{
    const ProgramRun result = run({std::string(TUNER_EXAMPLES_DIR) + "/open-strings.flac"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> readings;
    for (const std::string& line : linesOf(result.out)) {
        const size_t noteStart = line.rfind('\t');
        ASSERT_NE(noteStart, std::string::npos) << line;
        const std::string secondLine = line.substr(noteStart + 1);
        // Between two strings the display shows No and Signal, and the last column of those lines
        // is dropped. What remains must be one reading per string: a reading that wavered would
        // print a further line and break the comparison.
        if (secondLine != "Signal") {
            readings.push_back(secondLine);
        }
    }
    // Octaves count from A here, so the low E, 82.4 Hz, belongs to the octave of the A at 55 Hz
    // and reads as E (1), while the A above it reads as A (2).
    const std::vector<std::string> expected = {"E  (1) +0%", "A  (2) -0%",  "D  (2) -20%",
                                               "G  (2) +0%", "B  (3) +12%", "E  (3) -6%"};
    EXPECT_EQ(readings, expected) << result.out;
}

}  // namespace
