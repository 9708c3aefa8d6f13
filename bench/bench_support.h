#pragma once
// Pieces the benchmark programs share:
//  - the goals every program / raw SQLite ratio is held to;
//  - RatioReporter, which keeps the median of each benchmark's repetitions
//    (wall and CPU time) for the ratio lines printed after the run;
//  - Samples and timePairs(), for programs that time their work themselves;
//  - initialize(), the benchmark library's start with the benchmarks run in
//    a random order, and runRounds(), which runs them all kRuns times: one
//    repetition of each side of a pair per round, the two close together;
//  - printRatio(), the one form of a ratio line: both medians, the ratio of
//    the wall times and of the CPU times, and the goal;
//  - peak memory of the process (resettable between the parts of a run);
//  - the split of the program's own --club= option from the benchmark
//    library's arguments;
//  - runOffscreenAndOnDisplay(): a window benchmark given a display server
//    runs on it as well as offscreen and prints the figures of both.
//
// A paired benchmark registers both sides (no repetitions of their own),
// starts the library with bench::initialize(argc, argv), runs
// bench::runRounds(reporter) and then calls
//   printRatio("what", reporter.median("BM_X"), reporter.median("BM_RawX"), kGoal);
// (reporter.times[name] and MedianReporter::medians[name] still give the
// median wall time in milliseconds, for the programs written before.)
#include "core/process_memory.h"
#include "peak_memory.h"
#include "platform/ui/window_system.h"

#include <QString>

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace zt::bench {

// Every heavy path: at most this many times what raw SQLite doing the same
// reads and writes takes.
inline constexpr double kGoal = 1.5;
// Global deletion with the balances of the touched accounts.
inline constexpr double kGlobalDeleteGoal = 1.3;
// The account browser's first screen, in milliseconds.
inline constexpr double kBrowserFirstScreenGoalMs = 50.0;
// Repetitions of each side; the ratio is taken between the medians (five, so
// that a short pause of the machine in one or two of them moves no median).
// ZT_BENCH_RUNS sets another count (the scaling run takes one run of each).
inline int runsOfEnvironment()
{
    const char *runs = std::getenv("ZT_BENCH_RUNS");
    const int n = runs ? std::atoi(runs) : 0;
    return n > 0 ? n : 5;
}
inline const int kRuns = runsOfEnvironment();

// The benchmark's process sets up its heap as the program does (main()
// makes the same call first); both sides of a pair run in it.
inline const bool kHeapAsTheProgramHas = (zt::SetUpProcessHeap(), true);
// Its windows paint as the program's do (main() makes the same call before
// the application object connects to a display).
inline const bool kWindowPaintingAsTheProgramHas = (zt::ui::SetUpWindowPainting(), true);

// The median of the values (the upper one of the middle two for an even
// count); 0 for none.
inline double medianOf(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall and CPU time of one side, in milliseconds: single runs, or the medians.
struct Timing
{
    double wallMs = 0;
    double cpuMs = 0;
    bool valid() const { return wallMs > 0; }
};

// The repetitions of one side.
struct Samples
{
    std::vector<double> wall, cpu;
    void add(Timing t)
    {
        wall.push_back(t.wallMs);
        cpu.push_back(t.cpuMs);
    }
    Timing median() const { return {medianOf(wall), medianOf(cpu)}; }
};

inline double clockMs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Wall time and the CPU time of the whole process (every thread) since start.
class Stopwatch
{
public:
    Stopwatch() { restart(); }
    void restart()
    {
        m_wall = clockMs(CLOCK_MONOTONIC);
        m_cpu = clockMs(CLOCK_PROCESS_CPUTIME_ID);
    }
    Timing elapsed() const { return {clockMs(CLOCK_MONOTONIC) - m_wall, clockMs(CLOCK_PROCESS_CPUTIME_ID) - m_cpu}; }

private:
    double m_wall = 0, m_cpu = 0;
};

// Times `work` once.
template <class Work> Timing timeOnce(Work &&work)
{
    Stopwatch w;
    work();
    return w.elapsed();
}

// The repetitions of both sides of a paired measurement.
struct PairedSamples
{
    Samples program, raw;
};

// Times `program` and `raw` `runs` times each, every run after its untimed
// `before`, the two sides in turn: one program run and one raw run per
// repetition, the raw side first in every other one. The machine pauses now
// and then (a process slowed by a third to a half for about a second); with
// the sides in turn such a pause falls on runs of both, not on several runs
// of one side, whose median it would move.
template <class BeforeProgram, class Program, class BeforeRaw, class Raw>
PairedSamples timePairs(int runs, BeforeProgram &&beforeProgram, Program &&program, BeforeRaw &&beforeRaw, Raw &&raw)
{
    PairedSamples s;
    const auto programSide = [&] {
        beforeProgram();
        s.program.add(timeOnce(program));
    };
    const auto rawSide = [&] {
        beforeRaw();
        s.raw.add(timeOnce(raw));
    };
    for (int i = 0; i < runs; ++i) {
        if (i % 2 == 0) {
            programSide();
            rawSide();
        } else {
            rawSide();
            programSide();
        }
    }
    return s;
}

// The peak resident memory of the process in MiB (VmHWM), and its reset to
// the present size so that the next part of a run is measured on its own.
inline double peakMemoryMiB()
{
    return double(zt::PeakResidentKiB()) / 1024.0;
}
inline void resetPeakMemory()
{
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}
// The resident memory of the process now (VmRSS), in MiB: after a long
// write, what it kept.
inline double residentMiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return double(std::atoll(line.c_str() + 6)) / 1024.0;
    return 0;
}

// "what: program X ms, raw Y ms, ratio R (CPU: X ms / Y ms, R): within goal G"
// (or "OVER GOAL G"); the goal is judged on the wall times. Prints nothing
// when a side did not run (filtered out or failed).
inline void printRatio(const char *what, Timing program, Timing raw, double goal)
{
    if (!program.valid() || !raw.valid())
        return;
    const double r = program.wallMs / raw.wallMs;
    const double c = raw.cpuMs > 0 ? program.cpuMs / raw.cpuMs : 0;
    std::printf(
        "%-44s program %10.2f ms, raw %10.2f ms, ratio %.2f   CPU %10.2f ms / %10.2f ms, ratio %.2f   %s %.1f\n", what,
        program.wallMs, raw.wallMs, r, program.cpuMs, raw.cpuMs, c, r <= goal ? "within goal" : "OVER GOAL", goal);
}

// "what: program X ms (CPU Y ms): within goal G ms" (or "OVER GOAL G ms"),
// for a path held to a time of its own rather than to a raw side.
inline void printGoal(const char *what, Timing program, double goalMs)
{
    if (!program.valid())
        return;
    std::printf("%-44s program %10.2f ms   CPU %10.2f ms   %s %.0f ms\n", what, program.wallMs, program.cpuMs,
                program.wallMs <= goalMs ? "within goal" : "OVER GOAL", goalMs);
}

// Keeps each benchmark's runs (every repetition) and gives the medians.
// Names are the benchmark function's ("BM_Open"), and with arguments also
// "BM_Open/50000". With ReportAggregatesOnly the library passes only the
// aggregate rows: the "median" row is taken then.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    // The machine's description, once for all rounds.
    bool ReportContext(const Context &context) override
    {
        if (m_contextShown)
            return true;
        m_contextShown = true;
        return ConsoleReporter::ReportContext(context);
    }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &r : runs) {
            if (r.error_occurred)
                continue;
            const double toMs = 1e3 / benchmark::GetTimeUnitMultiplier(r.time_unit);
            const Timing t{r.GetAdjustedRealTime() * toMs, r.GetAdjustedCPUTime() * toMs};
            for (const std::string &name : namesOf(r)) {
                if (r.run_type == Run::RT_Iteration)
                    m_runs[name].add(t);
                else if (r.aggregate_name == "median")
                    m_aggregateMedian[name] = t;
                times[name] = median(name).wallMs;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The median of the benchmark's repetitions; invalid when it did not run.
    Timing median(const std::string &name) const
    {
        const auto runs = m_runs.find(name);
        if (runs != m_runs.end() && !runs->second.wall.empty())
            return runs->second.median();
        const auto agg = m_aggregateMedian.find(name);
        return agg != m_aggregateMedian.end() ? agg->second : Timing{};
    }
    bool has(const std::string &name) const { return median(name).valid(); }

    // The median wall time in milliseconds by name (kept for older callers).
    std::map<std::string, double> times;

private:
    static std::vector<std::string> namesOf(const Run &r)
    {
        std::vector<std::string> names{r.run_name.function_name};
        if (!r.run_name.args.empty())
            names.push_back(r.run_name.function_name + '/' + r.run_name.args);
        return names;
    }
    bool m_contextShown = false;
    std::map<std::string, Samples> m_runs;
    std::map<std::string, Timing> m_aggregateMedian;
};

// The same reporter under its older name: `medians` is `times`.
class MedianReporter : public RatioReporter
{
public:
    std::map<std::string, double> &medians = times;
};

// benchmark::Initialize with the registered benchmarks run in a random
// order (the library's random interleaving) unless the arguments say
// otherwise. The arguments the library leaves are put back into argc and
// argv, as Initialize itself does.
inline void initialize(int &argc, char **argv)
{
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Ours first: a flag given on the command line comes later and wins.
    std::vector<char *> args;
    args.reserve(size_t(argc) + 1);
    args.push_back(argv[0]);
    args.push_back(interleave);
    args.insert(args.end(), argv + 1, argv + argc);
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    // Every flag of the library is taken out, ours included, so no more
    // arguments are left than were given.
    std::copy(args.begin(), args.begin() + count, argv);
    if (count < argc)
        argv[count] = nullptr;
    argc = count;
}

// Runs every registered benchmark kRuns times: each round runs one
// repetition of each, in a new random order. On this kind of machine a
// process is now and then slowed by a third to a half for seconds at a time;
// the library's own repetitions would run all of one benchmark's back to
// back (and even shuffled, several of one side could fall in such a spell),
// so the spell would move one side's median. Run round by round, the program
// and the raw side of a pair always run within the same few seconds and
// share whatever state the machine is in. Each repetition comes to the
// reporter as a run of its own, under its benchmark's name.
inline void runRounds(RatioReporter &reporter)
{
    for (int round = 0; round < kRuns; ++round)
        benchmark::RunSpecifiedBenchmarks(&reporter);
}

// The arguments without any "--club=<path>"; the path given there (the last
// one, when several) goes into `club`, which is left alone otherwise.
inline std::vector<char *> takeClubOption(int argc, char **argv, QString &club)
{
    std::vector<char *> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--club=", 7) == 0)
            club = QString::fromLocal8Bit(argv[i] + 7);
        else
            rest.push_back(argv[i]);
    }
    return rest;
}

// A window benchmark's start, first in its main(). The offscreen platform
// leaves out what a display costs (the connection, the fonts and the
// window system's first show), so with a display server given (DISPLAY set)
// and no platform named (QT_QPA_PLATFORM unset) the benchmark runs twice,
// each time in a process of its own: offscreen, then on the display (xcb).
// Each run's output is passed on as it comes, and the figures of both (the
// lines that give milliseconds) follow side by side. Gives -1 when this
// process is to run the benchmark itself (on the platform named, offscreen
// when none is), else the exit status for main() to return.
inline int runOffscreenAndOnDisplay(char **argv)
{
    const char *display = std::getenv("DISPLAY");
    const char *named = std::getenv("QT_QPA_PLATFORM");
    if (!display || !*display || (named && *named)) {
        if (!named || !*named)
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return -1;
    }
    struct Run
    {
        const char *platform;
        std::string heading;
        std::vector<std::string> figures;
    };
    Run runs[] = {{"offscreen", "offscreen", {}}, {"xcb", std::string("on the display ") + display + " (xcb)", {}}};
    int status = 0;
    for (Run &run : runs) {
        std::printf("=== %s ===\n", run.heading.c_str());
        std::fflush(stdout);
        int out[2];
        if (pipe(out) != 0)
            return 1;
        const pid_t child = fork();
        if (child < 0)
            return 1;
        if (child == 0) {
            setenv("QT_QPA_PLATFORM", run.platform, 1);
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            execv("/proc/self/exe", argv);
            _exit(127);
        }
        close(out[1]);
        std::string line;
        char c = 0;
        while (read(out[0], &c, 1) == 1) {
            std::fputc(c, stdout);
            if (c != '\n') {
                line += c;
                continue;
            }
            std::fflush(stdout);
            if (line.find(" ms") != std::string::npos && line.rfind("BM_", 0) != 0
                && line.find("Iterations") == std::string::npos && line.find("\x1b") == std::string::npos)
                run.figures.push_back(line);
            line.clear();
        }
        close(out[0]);
        int childStatus = 0;
        waitpid(child, &childStatus, 0);
        if (!WIFEXITED(childStatus) || WEXITSTATUS(childStatus) != 0)
            status = 1;
    }
    std::printf("\n=== the figures offscreen and on the display ===\n");
    for (const Run &run : runs) {
        std::printf("%s:\n", run.heading.c_str());
        for (const std::string &f : run.figures)
            std::printf("  %s\n", f.c_str());
    }
    return status;
}

// The resident high-water mark in MB (the name the import benchmark uses).
inline double peakMemoryMb()
{
    return peakMemoryMiB();
}

} // namespace zt::bench
