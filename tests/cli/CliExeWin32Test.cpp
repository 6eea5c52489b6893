// tuner-cli.exe as a user runs it on Windows: the bundled example, turned
// into a WAV file by the build, reads as the six open strings, exactly as
// tuner-cli reads the FLAC on Linux, with --strum too; files with no audio
// or an impossible sample rate fail as on Linux; live input is refused as a
// usage error, and the help speaks of WAV files only.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "WavFileBytes.hpp"

namespace {

struct ProgramRun {
    long exitCode = -1;
    std::string out;
};

// Runs tuner-cli.exe from beside the test with arguments; its stdout read
// through a pipe, its stderr left to the test's.
ProgramRun runCli(const std::string& arguments)
{
    ProgramRun result;
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inherit, 0))
        return result;
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::string commandLine = "tuner-cli.exe " + arguments;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0,
                                        nullptr, nullptr, &startup, &process);
    CloseHandle(writeEnd);
    if (started) {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
            result.out.append(buffer, got);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        result.exitCode = long(code);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    CloseHandle(readEnd);
    return result;
}

TEST(CliExe, ReadsTheBundledExampleAsTheSixOpenStrings)
{
    const ProgramRun result = runCli("open-strings.wav");
    EXPECT_EQ(result.exitCode, 0);
    std::vector<std::string> readings;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t noteStart = line.rfind('\t');
        ASSERT_NE(noteStart, std::string::npos) << line;
        if (line.substr(noteStart + 1) != "Signal")
            readings.push_back(line.substr(noteStart + 1));
    }
    const std::vector<std::string> expected = {"E  (1) +0%", "A  (2) -0%",  "D  (2) -20%",
                                               "G  (2) +0%", "B  (3) +12%", "E  (3) -6%"};
    EXPECT_EQ(readings, expected) << result.out;
    // Lines end as text lines do on Windows.
    EXPECT_EQ(result.out.substr(0, 27), "0.100\tF=82.4Hz\tE  (1) +0%\r\n");
}

// --strum on the example: every line gives the six strings, and the strings
// struck one by one read as on Linux (D 20 cents flat, B 12 sharp, high E
// 6 flat).
TEST(CliExe, ReadsEveryStringOfTheTuningWithStrum)
{
    const ProgramRun result = runCli("--strum --tuning guitar-standard open-strings.wav");
    EXPECT_EQ(result.exitCode, 0);
    std::istringstream lines(result.out);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        const size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        EXPECT_EQ(line.compare(tab + 1, 3, "E2 "), 0) << line;
        EXPECT_NE(line.find("  E4 "), std::string::npos) << line;
    }
    EXPECT_GE(count, 6) << result.out;
    for (const char* reading : {"D3 -20.0", "B3 +12.0", "E4  -6.0"})
        EXPECT_NE(result.out.find(reading), std::string::npos) << reading << "\n" << result.out;
}

TEST(CliExe, FailsOnAFileWithNoAudioOrAnImpossibleSampleRate)
{
    struct Case {
        const char* name;
        testsupport::WavLayout layout;
        std::vector<unsigned char> data;
        long exitCode;
    };
    testsupport::WavLayout claimsOneMegabyte;
    claimsOneMegabyte.claimedDataBytes = 1 << 20;
    testsupport::WavLayout at999Hz;
    at999Hz.rateHz = 999;
    const Case cases[] = {
        {"cli-exe-claims-1mb.wav", claimsOneMegabyte, {}, 3},
        {"cli-exe-one-sample.wav", {}, {0x00, 0x40}, 3},
        {"cli-exe-999hz.wav", at999Hz, std::vector<unsigned char>(2 * 999, 0x10), 1},
    };
    for (const Case& c : cases) {
        const std::vector<unsigned char> bytes = testsupport::wavFile(c.layout, c.data);
        std::FILE* file = std::fopen(c.name, "wb");
        ASSERT_NE(file, nullptr) << c.name;
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
        const ProgramRun result = runCli(c.name);
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(result.out, "") << c.name;
        std::remove(c.name);
    }
}

TEST(CliExe, HasNoLiveInputOnWindows)
{
    EXPECT_EQ(runCli("--list-devices").exitCode, 2);
    EXPECT_EQ(runCli("--device default").exitCode, 2);
}

// The help describes the program that runs: WAV files only, none of the
// Linux build's live input or of the formats libsndfile reads there.
TEST(CliExe, HelpDescribesOnlyWhatTheWindowsProgramHas)
{
    const ProgramRun help = runCli("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("FILE is a WAV file"), std::string::npos) << help.out;
    for (const char* absent : {"--device", "--list-devices", "ALSA", "capture device", "Ctrl-C",
                               "SIGTERM", "FLAC", "libsndfile", "live input from"}) {
        EXPECT_TRUE(help.out.find(absent) == std::string::npos)
            << "the help speaks of " << absent << ":\n"
            << help.out;
    }
}

}  // namespace
