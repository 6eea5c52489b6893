// tuner-cli: what the Tonewise tuner shows for an audio file or live input.
// See --help.
#include <cstdio>

#include "ExitStatus.hpp"
#include "FileTuning.hpp"
#include "InstrumentOptions.hpp"
#include "Options.hpp"
#include "cli/Version.hpp"

#if defined(_WIN32)
namespace {

// The Windows build reads files only: live input there is tunerhost.exe's.
int liveInputIsNotBuilt()
{
    return cli::reportUsageError(
        "Live input is not part of the Windows build: tunerhost.exe records from wave-in "
        "devices");
}

}  // namespace
#else
#include "LiveTuning.hpp"
#endif

// Parses the command line once and branches on the outcome. Requests for information print to
// stdout and return from the switch; only Run leaves it, and then a given device selects live
// input and its absence the analysis of a file. The value returned by the called function becomes
// the exit status.
int main(int argc, char** argv)
{
    const cli::ParseResult parsed = cli::parseOptions(argc, argv);
    switch (parsed.outcome) {
    case cli::ParseOutcome::ShowHelp:
        std::fputs(cli::helpText().c_str(), stdout);
        return cli::kExitSuccess;
    case cli::ParseOutcome::ShowVersion:
        std::printf("tuner-cli %s\n", cli::kVersion);
        return cli::kExitSuccess;
    case cli::ParseOutcome::UsageError:
        return cli::reportUsageError(parsed.error);
    case cli::ParseOutcome::ListTunings:
        std::fputs(cli::tuningList().c_str(), stdout);
        return cli::kExitSuccess;
    case cli::ParseOutcome::ListTemperaments:
        std::fputs(cli::temperamentList().c_str(), stdout);
        return cli::kExitSuccess;
    case cli::ParseOutcome::ListDevices:
#if defined(_WIN32)
        // Chosen by the preprocessor, not at run time, because the Windows build does not include
        // LiveTuning.hpp and so has no declaration of listCaptureDevices.
        return liveInputIsNotBuilt();
#else
        return cli::listCaptureDevices();
#endif
    case cli::ParseOutcome::Run:
        break;
    }
    if (parsed.options.device) {
#if defined(_WIN32)
        return liveInputIsNotBuilt();
#else
        return cli::tuneLive(parsed.options);
#endif
    }
    // Reached only without a device, since both variants of the branch above return.
    return cli::analyseFile(parsed.options);
}
