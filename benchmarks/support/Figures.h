#pragma once

#include <functional>
#include <string>

#include "support/Measure.h"

#include <benchmark/benchmark.h>

namespace VeskBench {

using Body = std::function<void(benchmark::State&)>;

/// Which round of a ratio is held against its goal; the other is printed beside it.
enum class Judge { Fastest, Median };

/// A figure that is the time of `measured` over the time of `baseline`, both run in this process
/// and in the same way, in rounds that take turns; met when it is at most `goal`. The line is
/// "NAME FASTEST GOAL median MEDIAN", or with Judge::Median "NAME MEDIAN GOAL fastest FASTEST": the
/// fastest is the ratio of the two sides' fastest rounds, the median that of their median rounds.
/// Register figures before Main.
void Ratio(std::string name, double goal, Body measured, Body baseline, Judge judge = Judge::Fastest);

/// A figure that is measured whole by `measure`: a count, or a ratio the caller times itself.
void Figure(std::string name, double goal, std::function<double()> measure);

/// A figure timed in rounds by `measure` (a ratio of Time() results, say), printed as Ratio prints.
void RoundsFigure(std::string name, double goal, std::function<Rounds()> measure, Judge judge = Judge::Fastest);

/// Runs the figures named on the command line (all when none is), prints one line "NAME MEASURED
/// GOAL" for each and returns 1 when a goal is missed. Options starting with --benchmark_ go to
/// Google Benchmark.
int Main(int argc, char** argv);

}  // namespace VeskBench
