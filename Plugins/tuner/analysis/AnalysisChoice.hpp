// The analyses a front end can offer, by the names users type and see:
// "standard", the tuner's own (and the default everywhere), and "precise".
#pragma once

#include <memory>
#include <string>

#include "tuner/analysis/display/StrumAnalyzer.hpp"
#include "tuner/analysis/display/TunerAnalysis.hpp"

namespace tuner {

// True for a name createTunerAnalysis knows.
bool isAnalysisName(const std::string& name);

// A new, idle analysis of that name built with the tuner's level threshold;
// null for a name that is not one of the above. May throw std::bad_alloc.
std::unique_ptr<TunerAnalysis> createTunerAnalysis(const std::string& name);

// A new, idle strum analysis (every string of a chord at once) built with
// the tuner's level threshold; configure it with a tuning before its
// readouts show strings. May throw std::bad_alloc.
std::unique_ptr<StrumAnalyzer> createStrumAnalysis();

}  // namespace tuner
