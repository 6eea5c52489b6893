// The sample rates tuner-cli tunes a file at, whichever reader opens it.
// Audio files come at 8000 Hz and up, 768000 Hz at most; a rate outside
// 1000 to 768000 Hz is a broken header (libsndfile reads an AIFF rate of NaN
// or infinity as 67108864 Hz), and the analysis would size its buffers for
// it.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

constexpr int64_t kLowestFileRateHz = 1000;
constexpr int64_t kHighestFileRateHz = 768000;

// Why a file at rateHz is not tuned, or empty when it can be. Called by the
// readers' open(), which give the reason as their error.
inline std::string fileSampleRateProblem(int64_t rateHz)
{
    if (rateHz >= kLowestFileRateHz && rateHz <= kHighestFileRateHz) {
        return std::string();
    }
    return "Sample rate " + std::to_string(rateHz) + " Hz is outside " +
           std::to_string(kLowestFileRateHz) + " to " + std::to_string(kHighestFileRateHz) + " Hz";
}

}  // namespace cli
