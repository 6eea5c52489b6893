// The instrument tuner's lookups on a built model, nearestString and
// nearestNote, allocate nothing and make no system call: readout threads
// call them (this program counts allocations,
// tonewise_test_allocation_hook).
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cmath>

#include "tests/support/AllocationHook.hpp"
#include "tuner/analysis/display/ScalaScale.hpp"
#include "tuner/analysis/display/TuningTargets.hpp"

namespace tuner {
namespace {

using testsupport::AllocationCounter;
using testsupport::runWithoutSystemCalls;

// Sweeps 20 Hz to 5 kHz in small steps through both lookups, summing the
// deviations so that the calls cannot be left out.
double sweep(const TuningTargets& targets)
{
    double sumCents = 0.0;
    for (double frequencyHz = 20.0; frequencyHz < 5000.0; frequencyHz *= 1.001) {
        if (const auto string = targets.nearestString(frequencyHz))
            sumCents += string->deviationCents;
        if (const auto note = targets.scale().nearestNote(frequencyHz))
            sumCents += note->deviationCents;
    }
    return sumCents;
}

class TuningTargetsRealTime : public ::testing::Test {
protected:
    void SetUp() override
    {
        AllocationCounter counter;
        const ValueOrMessage<Tuning> tuning = Tuning::builtIn("guitar-7-string");
        const ValueOrMessage<Temperament> temperament = temperamentFromScalaFile(
            "Werckmeister-like\n12\n90.2\n192.2\n294.1\n390.2\n498.0\n588.3\n696.1\n792.2\n"
            "888.3\n996.1\n1092.2\n2/1\n");
        ASSERT_TRUE(tuning && temperament);
        built = TuningTargets::build(*tuning.value, *temperament.value->onKey(3).value, 442.0f);
        ASSERT_TRUE(built) << built.message;
        EXPECT_GT(counter.allocated(), 0) << "the hook must see the model's own allocations";
    }

    ValueOrMessage<TuningTargets> built;
};

TEST_F(TuningTargetsRealTime, LooksUpStringsAndNotesWithoutAllocating)
{
    AllocationCounter counter;
    const double sumCents = sweep(*built.value);
    EXPECT_EQ(counter.allocated(), 0);
    EXPECT_EQ(counter.released(), 0);
    EXPECT_TRUE(std::isfinite(sumCents));
}

TEST_F(TuningTargetsRealTime, LooksUpStringsAndNotesWithoutASystemCall)
{
    ASSERT_EQ(runWithoutSystemCalls([] { (void)syscall(SYS_getppid); }), "killed by signal 9")
        << "the harness must catch a system call";
    const TuningTargets* targets = &*built.value;
    (void)sweep(*targets);
    EXPECT_EQ(runWithoutSystemCalls([targets] { (void)sweep(*targets); }), "exited 0");
}

}  // namespace
}  // namespace tuner
