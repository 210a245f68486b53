#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace VeskBench {

/// What a benchmark's rounds gave: the fastest, least disturbed by the rest of the machine, and the
/// median, what a round usually costs.
struct Rounds {
    double fastest = 0;
    double median = 0;
};

/// The fastest and the median of some figures (none gives zeros).
inline Rounds Summarise(std::vector<double> figures) {
    if (figures.empty()) return {};
    std::sort(figures.begin(), figures.end());
    const std::size_t n = figures.size();
    double median = n % 2 ? figures[n / 2] : (figures[n / 2 - 1] + figures[n / 2]) / 2;
    return {figures.front(), median};
}

/// The figure of two summaries of the same rounds taken as one over the other.
inline Rounds operator/(const Rounds& a, const Rounds& b) {
    return {a.fastest / b.fastest, a.median / b.median};
}

/// `rounds` timings of `work`, in seconds.
template <class Work>
Rounds Time(int rounds, Work&& work) {
    std::vector<double> took;
    for (int i = 0; i < rounds; ++i) {
        auto start = std::chrono::steady_clock::now();
        work();
        took.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return Summarise(std::move(took));
}

/// The shortest of `rounds` timings of `work`, in seconds.
template <class Work>
double Fastest(int rounds, Work&& work) {
    return Time(rounds, work).fastest;
}

/// Prints "NAME MEASURED GOAL" and gives the exit status: 1 when the measure is above its goal.
inline int Report(const char* name, double measured, double goal) {
    std::printf("%s %.2f %.2f\n", name, measured, goal);
    return measured <= goal ? 0 : 1;
}

/// Prints "NAME FASTEST GOAL median MEDIAN": judged by the fastest round, with the median beside it.
inline int Report(const char* name, const Rounds& measured, double goal) {
    std::printf("%s %.2f %.2f median %.2f\n", name, measured.fastest, goal, measured.median);
    return measured.fastest <= goal ? 0 : 1;
}

/// Prints "NAME MEDIAN GOAL fastest FASTEST": judged by the median round, with the fastest beside it.
inline int ReportMedian(const char* name, const Rounds& measured, double goal) {
    std::printf("%s %.2f %.2f fastest %.2f\n", name, measured.median, goal, measured.fastest);
    return measured.median <= goal ? 0 : 1;
}

}  // namespace VeskBench
