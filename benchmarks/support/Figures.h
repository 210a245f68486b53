#pragma once

#include <functional>
#include <string>

#include <benchmark/benchmark.h>

namespace VeskBench {

using Body = std::function<void(benchmark::State&)>;

/// A figure that is the time of `measured` over the time of `baseline`, both run in this process
/// and in the same way; met when it is at most `goal`. Register figures before Main.
void Ratio(std::string name, double goal, Body measured, Body baseline);

/// A figure that is measured whole by `measure`: a count, or a ratio the caller times itself.
void Figure(std::string name, double goal, std::function<double()> measure);

/// Runs the figures named on the command line (all when none is), prints one line "NAME MEASURED
/// GOAL" for each and returns 1 when a goal is missed. Options starting with --benchmark_ go to
/// Google Benchmark.
int Main(int argc, char** argv);

}  // namespace VeskBench
