#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace VeskBench {

/// The shortest of `rounds` timings of `work`, in seconds: the figure least disturbed by the rest
/// of the machine.
template <class Work>
double Fastest(int rounds, Work&& work) {
    double best = 1e300;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count());
    }
    return best;
}

/// Prints "NAME MEASURED GOAL" and gives the exit status: 1 when the measure is above its goal.
inline int Report(const char* name, double measured, double goal) {
    std::printf("%s %.2f %.2f\n", name, measured, goal);
    return measured <= goal ? 0 : 1;
}

}  // namespace VeskBench
