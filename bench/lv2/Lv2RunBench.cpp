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
// Per tuner and rate the table shows the worst block on the wall clock
// (Time), that as a percentage of the block's real-time budget (64 / rate;
// budget_pct), and the same from the audio thread's processor clock
// (worst_cpu_us, cpu_pct), which leaves out time the thread spent
// preempted on a shared machine. A summary in Markdown follows the table.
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
#include "support/TestSignals.hpp"

namespace {

constexpr uint32_t kFrames = 64;
constexpr double kSignalSeconds = 4.0;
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

double threadCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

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
    double worstWallUs = 0.0;      // run() and its cycle's work_response(), the host's
    double worstCpuUs = 0.0;       // schedule_work left out
    double worstWithHostUs = 0.0;  // the same with it
    double worstScheduleUs = 0.0;  // the host's schedule_work
    double meanCpuUs = 0.0;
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
    double totalCpu = 0.0;
    for (auto _ : state) {
        double deadline = wallSeconds();
        for (size_t block = 0; block < blocks; ++block) {
            waitUntil(deadline);
            deadline += periodSeconds;
            descriptor->connect_port(instance, 0, const_cast<float*>(&signal[block * kFrames]));
            const double wallStart = wallSeconds();
            const double cpuStart = threadCpuSeconds();
            descriptor->run(instance, kFrames);
            if (hasWorker)
                worker.deliverResponses();
            const double cpu = threadCpuSeconds() - cpuStart;
            const double wall = wallSeconds() - wallStart;
            const double host = worker.takeScheduleSeconds();
            row.worstWallUs = std::max(row.worstWallUs, (wall - host) * 1e6);
            row.worstCpuUs = std::max(row.worstCpuUs, (cpu - host) * 1e6);
            row.worstWithHostUs = std::max(row.worstWithHostUs, wall * 1e6);
            row.worstScheduleUs = std::max(row.worstScheduleUs, host * 1e6);
            totalCpu += cpu;
            benchmark::ClobberMemory();
        }
        state.SetIterationTime(row.worstWallUs * 1e-6);
    }
    if (realTime)
        keepNormalScheduling();
    worker.stopThread();
    descriptor->deactivate(instance);
    descriptor->cleanup(instance);

    const double runs = double(blocks) * double(state.iterations());
    row.meanCpuUs = runs > 0.0 ? totalCpu / runs * 1e6 : 0.0;
    row.worstWorkUs = worker.worstWorkSeconds() * 1e6;
    row.readouts = worker.responseCount();
    row.realTime = realTime;
    row.worker = hasWorker;
    state.counters["budget_pct"] = 100.0 * row.worstWallUs / row.budgetUs;
    state.counters["cpu_us"] = row.worstCpuUs;
    state.counters["cpu_pct"] = 100.0 * row.worstCpuUs / row.budgetUs;
    state.counters["with_host_us"] = row.worstWithHostUs;
    state.counters["schedule_us"] = row.worstScheduleUs;
    state.counters["work_us"] = row.worstWorkUs;
    state.counters["readouts"] = double(row.readouts);
    rows.push_back(row);
}

double percentOf(double timeUs, const Row& row)
{
    return 100.0 * timeUs / row.budgetUs;
}

void printSummary()
{
    if (rows.empty())
        return;
    std::printf("\n%s, the worst block of %.0f s of audio in blocks of %u frames; audio thread "
                "%s\n\n",
                pluginPath, kSignalSeconds, kFrames,
                rows.front().realTime ? "SCHED_FIFO 70" : "SCHED_OTHER (no SCHED_FIFO granted)");
    std::printf(
        "| Tuner | Rate | Budget | Worst run() | %% of budget | Worst run(), processor clock "
        "| %% of budget | Worst with the host's schedule_work | %% of budget | Worst "
        "schedule_work | Mean run() | Worker readouts | Worst work() |\n");
    std::printf(
        "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: "
        "| ---: |\n");
    for (const Row& row : rows) {
        std::printf("| %s | %.1f kHz | %.0f µs | %.1f µs | %.2f %% | %.1f µs | %.2f %% | %.1f µs | "
                    "%.2f %% | ",
                    row.tuner.c_str(), row.rateHz / 1000.0, row.budgetUs, row.worstWallUs,
                    percentOf(row.worstWallUs, row), row.worstCpuUs, percentOf(row.worstCpuUs, row),
                    row.worstWithHostUs, percentOf(row.worstWithHostUs, row));
        if (row.worker)
            std::printf("%.1f µs | %.2f µs | %u | %.0f µs |\n", row.worstScheduleUs, row.meanCpuUs,
                        row.readouts, row.worstWorkUs);
        else
            std::printf("- | %.2f µs | no worker | - |\n", row.meanCpuUs);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    constexpr const char* kPluginOption = "--plugin=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kPluginOption, std::strlen(kPluginOption)) == 0)
            pluginPath = argv[i] + std::strlen(kPluginOption);
        else if (std::strcmp(argv[i], "--without-worker") == 0)
            offerWorker = false;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    for (const Tuner& tuner : kTuners) {
        for (double rate : kRatesHz) {
            const std::string name =
                std::string("WorstRun/") + tuner.shortName + "/" + std::to_string(int(rate));
            benchmark::RegisterBenchmark(
                name.c_str(),
                [&tuner, rate](benchmark::State& state) { worstRun(state, tuner, rate); })
                ->Iterations(1)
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
