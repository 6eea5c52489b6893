// tuner-cli: what the Tonewise tuner shows for an audio file or live input.
// See --help.
#include <cstdio>

#include "ExitStatus.hpp"
#include "FileTuning.hpp"
#include "LiveTuning.hpp"
#include "Options.hpp"
#include "cli/Version.hpp"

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
    case cli::ParseOutcome::ListDevices:
        return cli::listCaptureDevices();
    case cli::ParseOutcome::Run:
        break;
    }
    if (parsed.options.device) {
        return cli::tuneLive(parsed.options);
    }
    return cli::analyseFile(parsed.options);
}
