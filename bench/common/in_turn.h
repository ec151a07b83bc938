// Ours and the reference run in turn in every iteration, each timed on its own, and
// the medians of both go to the report as ours_median_ns and ref_median_ns (the
// busier the machine, the more that matters). Register with UseManualTime().
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

template <typename Ours, typename Ref>
void InTurn(benchmark::State& st, Ours ours_run, Ref ref_run) {
  std::vector<double> ours, ref;
  using Clock = std::chrono::steady_clock;
  for (auto _ : st) {
    const auto t0 = Clock::now();
    ours_run();
    benchmark::ClobberMemory();
    const auto t1 = Clock::now();
    ref_run();
    benchmark::ClobberMemory();
    const auto t2 = Clock::now();
    ours.push_back(std::chrono::duration<double>(t1 - t0).count());
    ref.push_back(std::chrono::duration<double>(t2 - t1).count());
    st.SetIterationTime(ours.back());
  }
  auto median = [](std::vector<double>& v) {
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2] * 1e9;
  };
  if (ours.empty()) return;
  st.counters["ours_median_ns"] = median(ours);
  st.counters["ref_median_ns"] = median(ref);
}
