// How long worldpage takes from exec to its first painted frame, beside a plain-Qt rendition of
// the same window (startup_probe_plain.cpp) in the same run, with a breakdown by phase. Run it on
// a real display: bench/startup.sh starts Xvfb with a window manager and runs it there.
//
//   build/bench/bench_startup [--benchmark_filter=REGEX]
//
// The two programs start 40 times each, in turns; the summary gives the medians of every phase and
// the ratio of worldpage's time to the plain program's.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Phases {
    double toMain;         // exec to main
    double windowSystem;   // main to the window system being up
    double windowShown;    // to the main window shown
    double firstFrame;     // to its first frame painted
};

long long MonotonicNanoseconds()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Starts the program and reads the times it reports; none when it did not report them.
std::optional<Phases> Launch(const std::string& program)
{
    int output[2];
    if (pipe(output) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    posix_spawn_file_actions_addclose(&actions, output[1]);

    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable)
        if (std::string(*variable).rfind("WORLDPAGE_BENCH_T0=", 0) != 0)
            variables.emplace_back(*variable);
    std::vector<char*> environment;
    for (std::string& variable : variables)
        environment.push_back(variable.data());
    std::string start = "WORLDPAGE_BENCH_T0=" + std::to_string(MonotonicNanoseconds());
    environment.push_back(start.data());
    environment.push_back(nullptr);
    std::string path = program;
    char* arguments[] = { path.data(), nullptr };

    pid_t child = 0;
    const int spawned = posix_spawn(&child, path.c_str(), &actions, nullptr, arguments, environment.data());
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    std::string reported;
    char buffer[256];
    for (ssize_t got; (got = read(output[0], buffer, sizeof buffer)) > 0;)
        reported.append(buffer, static_cast<std::size_t>(got));
    close(output[0]);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    waitpid(child, &status, 0);
    Phases phases {};
    if (std::sscanf(reported.c_str(), "%lf %lf %lf %lf", &phases.toMain, &phases.windowSystem, &phases.windowShown, &phases.firstFrame) != 4)
        return std::nullopt;
    return phases;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

std::map<std::string, std::vector<Phases>> runs;

// The two programs start in turns, each first every other time, so that whatever else the machine
// does in the meantime weighs on both alike.
void StartUpInTurns(benchmark::State& state, const std::string& folder)
{
    const std::vector<std::pair<std::string, std::string>> programs = {
        { "worldpage", folder + "/worldpage-startup-probe" },
        { "plain Qt", folder + "/plain-startup-probe" },
    };
    bool worldpageFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const auto& [name, program] = programs[worldpageFirst ? turn : 1 - turn];
            const std::optional<Phases> phases = Launch(program);
            if (!phases) {
                state.SkipWithError(("no times from " + program).c_str());
                return;
            }
            if (name == "worldpage")
                state.SetIterationTime(phases->firstFrame / 1000.0);
            runs[name].push_back(*phases);
        }
        worldpageFirst = !worldpageFirst;
    }
}

void PrintSummary()
{
    std::printf("\nstart-up, medians in ms     exec-main  window system  window shown  first frame\n");
    std::map<std::string, double> frame;
    for (const auto& [name, phases] : runs) {
        std::vector<double> toMain, system, shown, painted;
        for (const Phases& run : phases) {
            toMain.push_back(run.toMain);
            system.push_back(run.windowSystem - run.toMain);
            shown.push_back(run.windowShown - run.windowSystem);
            painted.push_back(run.firstFrame);
        }
        frame[name] = Median(painted);
        std::printf("  %-24s %10.1f %14.1f %13.1f %12.1f\n", name.c_str(), Median(toMain), Median(system), Median(shown), frame[name]);
    }
    if (frame.count("worldpage") && frame.count("plain Qt") && frame["plain Qt"] > 0)
        std::printf("worldpage / plain Qt, exec to first frame: %.2f\n", frame["worldpage"] / frame["plain Qt"]);
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string folder = WORLDPAGE_PROBE_DIR;
    benchmark::RegisterBenchmark("startup: worldpage, plain Qt in turns", StartUpInTurns, folder)
        ->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    PrintSummary();
    benchmark::Shutdown();
    return 0;
}
