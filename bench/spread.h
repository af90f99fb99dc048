// The spread of a benchmark's rounds, as Google Benchmark counters: the
// minimum, the median and the maximum.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace spread {

inline double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline void minMedianMax(benchmark::State& state, const std::string& name, const std::vector<double>& v) {
    state.counters[name + "_min"] = *std::min_element(v.begin(), v.end());
    state.counters[name + "_med"] = median(v);
    state.counters[name + "_max"] = *std::max_element(v.begin(), v.end());
}

}  // namespace spread
