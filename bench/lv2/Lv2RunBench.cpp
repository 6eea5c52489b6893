// The worst single run() of the LV2 tuners, as a host sees it: tonewise.so
// loaded with dlopen and driven through its lv2_descriptor, one block of
// 64 frames at a time, paced in real time (each block starts when the
// previous one's 64 frames would have played), over several seconds of a
// guitar-like signal: plucks of E2 and A2 in turn, one a second, with their
// harmonics, decaying, over white noise at -46 dBFS, from a fixed seed.
//
// A plug-in with the LV2 worker gets the host side of one (work:schedule)
// whose work() runs on a thread of this program's own, as jalv and Ardour
// run theirs; that thread's time is counted apart (worst_work_us), not in
// run(). What the audio thread does per block is timed: run() and the
// work_response() calls the host makes in the same cycle.
//
// Each tuner and rate runs kRepetitions times. Per run the table shows the
// worst block on the wall clock (Time; the audio thread runs SCHED_FIFO
// where it may, so that is the plug-in's time and the machine's
// interrupts) and that as a percentage of the block's real-time budget
// (64 / rate; budget_pct). The host's schedule_work, which wakes the worker
// thread with a system call, is left out of it and counted apart
// (schedule_us; with_host_us is the worst block with it). The summary in
// Markdown after the table gives per tuner and rate the median of the
// runs' worst blocks, which a rare interrupt of the machine in one run does
// not move, and the worst block of all runs.
//
//   tuner_lv2_bench [--plugin=PATH] [--without-worker] [benchmark options]
//
// PATH defaults to this build's tonewise.so. --without-worker plays a host
// that offers no worker. The audio thread asks for SCHED_FIFO, as audio
// threads run; the summary says whether it got it.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <lv2/core/lv2.h>
#include <lv2/worker/worker.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Lv2HostWorker.hpp"
#include "bench/support/BenchOptions.hpp"
#include "support/TestSignals.hpp"

namespace {

constexpr uint32_t kFrames = 64;
constexpr double kSignalSeconds = 4.0;
constexpr int kRepetitions = 3;
constexpr uint32_t kPortCount = 11;  // the precise tuner's; the standard one has 10
constexpr uint32_t kReferencePort = 10;

const char* pluginPath = TONEWISE_LV2_PLUGIN;
bool offerWorker = true;

struct Tuner {
    const char* name;       // as hosts show it
    const char* shortName;  // in the benchmark's name
    const char* uri;
    uint32_t portCount;
};
constexpr Tuner kTuners[] = {
    {"Tuner", "tuner", "https://tonewise.org/plugins/tuner", 10},
    {"Tuner Precise", "tuner-precise", "https://tonewise.org/plugins/tuner-precise", 11},
};
constexpr double kRatesHz[] = {44100.0, 48000.0, 96000.0, 192000.0};

double wallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Plucks of E2 and A2 in turn, one a second, each decaying with a time
// constant of 0.7 s, over white noise at -46 dBFS.
std::vector<float> guitarSignal(double rateHz)
{
    using namespace tuner::testing;
    const auto frames = int32_t(kSignalSeconds * rateHz);
    const auto pluckFrames = int32_t(rateHz);
    const std::vector<float> low = signal(SignalKind::Harmonics, 82.41, rateHz, frames, 0.0, 1);
    const std::vector<float> high = signal(SignalKind::Harmonics, 110.0, rateHz, frames, 0.0, 1);
    NoiseSource noise(20270102);
    std::vector<float> samples(size_t(frames), 0.0f);
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t pluck = i / pluckFrames;
        const double sinceSeconds = double(i - pluck * pluckFrames) / rateHz;
        const float tone = (pluck % 2 == 0 ? low : high)[size_t(i)];
        samples[size_t(i)] =
            float(2.0 * tone * std::exp(-sinceSeconds / 0.7) + 0.005 * noise.next());
    }
    return samples;
}

bool askForRealTimeScheduling()
{
    sched_param parameter{};
    parameter.sched_priority = 70;
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &parameter) == 0;
}

void keepNormalScheduling()
{
    sched_param parameter{};
    pthread_setschedparam(pthread_self(), SCHED_OTHER, &parameter);
}

// Waits on the monotonic clock until deadline (seconds of wallSeconds()).
void waitUntil(double deadline)
{
    const double now = wallSeconds();
    if (deadline <= now)
        return;
    timespec pause{};
    const double seconds = deadline - now;
    pause.tv_sec = time_t(seconds);
    pause.tv_nsec = long((seconds - double(pause.tv_sec)) * 1e9);
    nanosleep(&pause, nullptr);
}

struct Row {
    std::string tuner;
    double rateHz = 0.0;
    double budgetUs = 0.0;
    double worstUs = 0.0;  // run() and its cycle's work_response(), the host's schedule_work
                           // left out
    double worstWithHostUs = 0.0;  // the same with it
    double worstScheduleUs = 0.0;  // the host's schedule_work
    double meanUs = 0.0;
    double worstWorkUs = 0.0;
    uint32_t readouts = 0;
    bool realTime = false;
    bool worker = false;
};
std::vector<Row> rows;

// The plug-in binary, loaded for one benchmark.
class Lv2Module {
public:
    Lv2Module() : handle(dlopen(pluginPath, RTLD_NOW | RTLD_LOCAL)) {}
    ~Lv2Module()
    {
        if (handle != nullptr)
            dlclose(handle);
    }
    Lv2Module(const Lv2Module&) = delete;
    Lv2Module& operator=(const Lv2Module&) = delete;

    const LV2_Descriptor* find(const char* uri) const
    {
        auto entry =
            handle != nullptr
                ? reinterpret_cast<LV2_Descriptor_Function>(dlsym(handle, "lv2_descriptor"))
                : nullptr;
        for (uint32_t index = 0; entry != nullptr && entry(index) != nullptr; ++index) {
            if (std::strcmp(entry(index)->URI, uri) == 0)
                return entry(index);
        }
        return nullptr;
    }

private:
    void* handle;
};

void worstRun(benchmark::State& state, const Tuner& tuner, double rateHz)
{
    Lv2Module module;
    const LV2_Descriptor* descriptor = module.find(tuner.uri);
    if (descriptor == nullptr) {
        state.SkipWithError((std::string("No ") + tuner.uri + " in " + pluginPath).c_str());
        return;
    }
    const std::vector<float> signal = guitarSignal(rateHz);
    std::vector<float> output(kFrames);
    float controls[kPortCount] = {};
    controls[kReferencePort] = 440.0f;

    lv2test::Lv2HostWorker worker;
    const LV2_Feature* withWorker[] = {worker.feature(), nullptr};
    const LV2_Feature* withoutWorker[] = {nullptr};
    LV2_Handle instance =
        descriptor->instantiate(descriptor, rateHz, "", offerWorker ? withWorker : withoutWorker);
    if (instance == nullptr) {
        state.SkipWithError("The plug-in refused to instantiate");
        return;
    }
    const bool hasWorker = offerWorker && worker.attach(descriptor, instance);
    descriptor->connect_port(instance, 1, output.data());
    for (uint32_t port = 2; port < tuner.portCount; ++port)
        descriptor->connect_port(instance, port, &controls[port]);
    descriptor->activate(instance);
    if (hasWorker)
        worker.startThread();

    const bool realTime = askForRealTimeScheduling();
    const double periodSeconds = double(kFrames) / rateHz;
    const size_t blocks = signal.size() / kFrames;
    Row row{tuner.name, rateHz, periodSeconds * 1e6};
    double total = 0.0;
    for (auto _ : state) {
        double deadline = wallSeconds();
        for (size_t block = 0; block < blocks; ++block) {
            waitUntil(deadline);
            deadline += periodSeconds;
            descriptor->connect_port(instance, 0, const_cast<float*>(&signal[block * kFrames]));
            const double start = wallSeconds();
            descriptor->run(instance, kFrames);
            if (hasWorker)
                worker.deliverResponses();
            const double seconds = wallSeconds() - start;
            const double host = worker.takeScheduleSeconds();
            row.worstUs = std::max(row.worstUs, (seconds - host) * 1e6);
            row.worstWithHostUs = std::max(row.worstWithHostUs, seconds * 1e6);
            row.worstScheduleUs = std::max(row.worstScheduleUs, host * 1e6);
            total += seconds;
            benchmark::ClobberMemory();
        }
        state.SetIterationTime(row.worstUs * 1e-6);
    }
    if (realTime)
        keepNormalScheduling();
    worker.stopThread();
    descriptor->deactivate(instance);
    descriptor->cleanup(instance);

    const double runs = double(blocks) * double(state.iterations());
    row.meanUs = runs > 0.0 ? total / runs * 1e6 : 0.0;
    row.worstWorkUs = worker.worstWorkSeconds() * 1e6;
    row.readouts = worker.responseCount();
    row.realTime = realTime;
    row.worker = hasWorker;
    state.counters["budget_pct"] = 100.0 * row.worstUs / row.budgetUs;
    state.counters["with_host_us"] = row.worstWithHostUs;
    state.counters["schedule_us"] = row.worstScheduleUs;
    state.counters["work_us"] = row.worstWorkUs;
    state.counters["readouts"] = double(row.readouts);
    rows.push_back(row);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Per tuner and rate, in the order they ran: the median and the largest of
// the runs' worst blocks, and so on.
void printSummary()
{
    if (rows.empty())
        return;
    std::printf("\n%s: %.0f s of audio in blocks of %u frames, each tuner and rate %d times; "
                "audio thread %s\n\n",
                pluginPath, kSignalSeconds, kFrames, kRepetitions,
                rows.front().realTime ? "SCHED_FIFO 70" : "SCHED_OTHER (no SCHED_FIFO granted)");
    std::printf("| Tuner | Rate | Budget | Worst run(), median of the runs | %% of budget | Worst "
                "run() of all | %% of budget | The same with the host's schedule_work, median "
                "| %% of budget | Mean run() | Readouts per run | Worst work() |\n");
    std::printf(
        "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: "
        "|\n");
    for (size_t first = 0; first < rows.size();) {
        size_t end = first;
        std::vector<double> worst, withHost, mean;
        double worstOfAll = 0.0, worstWork = 0.0;
        uint32_t readouts = 0;
        for (; end < rows.size() && rows[end].tuner == rows[first].tuner &&
               rows[end].rateHz == rows[first].rateHz;
             ++end) {
            worst.push_back(rows[end].worstUs);
            withHost.push_back(rows[end].worstWithHostUs);
            mean.push_back(rows[end].meanUs);
            worstOfAll = std::max(worstOfAll, rows[end].worstUs);
            worstWork = std::max(worstWork, rows[end].worstWorkUs);
            readouts = std::max(readouts, rows[end].readouts);
        }
        const Row& row = rows[first];
        const double budget = row.budgetUs;
        std::printf("| %s | %.1f kHz | %.0f µs | %.1f µs | %.2f %% | %.1f µs | %.2f %% | %.1f µs | "
                    "%.2f %% | %.2f µs | ",
                    row.tuner.c_str(), row.rateHz / 1000.0, budget, median(worst),
                    100.0 * median(worst) / budget, worstOfAll, 100.0 * worstOfAll / budget,
                    median(withHost), 100.0 * median(withHost) / budget, median(mean));
        if (row.worker)
            std::printf("%u | %.0f µs |\n", readouts, worstWork);
        else
            std::printf("no worker | - |\n");
        first = end;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (const char* path = benchsupport::takeOptionValue(argc, argv, "--plugin="))
        pluginPath = path;
    offerWorker = !benchsupport::takeFlag(argc, argv, "--without-worker");
    for (const Tuner& tuner : kTuners) {
        for (double rate : kRatesHz) {
            const std::string name =
                std::string("WorstRun/") + tuner.shortName + "/" + std::to_string(int(rate));
            benchmark::RegisterBenchmark(
                name.c_str(),
                [&tuner, rate](benchmark::State& state) { worstRun(state, tuner, rate); })
                ->Iterations(1)
                ->Repetitions(kRepetitions)
                ->UseManualTime()
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printSummary();
    return 0;
}
