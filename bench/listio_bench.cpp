// Free-format output of doubles (ListWriter) beside a plain std::to_chars
// loop over the same numbers, in values per second.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "runtime/listio.hpp"

namespace {

// Sample 0: values of the kind the result files hold, magnitudes from 1e-9
// to 1e5 (mostly fixed point, some scientific).  Sample 1: magnitudes from
// 1e-300 to 1e300, nearly all scientific.
const std::vector<double>& sample(int which) {
  static const std::vector<double> values[2] = {[] {
    std::mt19937_64 gen(2024);
    std::uniform_real_distribution<double> mant(-10.0, 10.0);
    std::uniform_int_distribution<int> expo(-8, 4);
    std::vector<double> v(4096);
    for (double& x : v) x = mant(gen) * std::pow(10.0, expo(gen));
    return v;
  }(), [] {
    std::mt19937_64 gen(2025);
    std::uniform_real_distribution<double> mant(-10.0, 10.0);
    std::uniform_int_distribution<int> expo(-300, 300);
    std::vector<double> v(4096);
    for (double& x : v) x = mant(gen) * std::pow(10.0, expo(gen));
    return v;
  }()};
  return values[which];
}

// Records of three values, as the writers of the result files make them.
void BM_ListWriterDoubles(benchmark::State& state) {
  const std::vector<double>& v = sample(static_cast<int>(state.range(0)));
  std::string out;
  out.reserve(1 << 20);
  for (auto _ : state) {
    out.clear();
    for (std::size_t i = 0; i + 3 <= v.size(); i += 3) rt::list_to(out, v[i], v[i + 1], v[i + 2]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(v.size() / 3 * 3));
}
BENCHMARK(BM_ListWriterDoubles)->Arg(0)->Arg(1);

// The shortest round-trip form, appended to a string with a blank between.
void BM_ToCharsDoubles(benchmark::State& state) {
  const std::vector<double>& v = sample(static_cast<int>(state.range(0)));
  std::string out;
  out.reserve(1 << 20);
  for (auto _ : state) {
    out.clear();
    for (std::size_t i = 0; i < v.size() / 3 * 3; ++i) {
      char buf[32];
      const auto r = std::to_chars(buf, buf + sizeof buf, v[i]);
      out.append(buf, r.ptr);
      out.push_back(' ');
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(v.size() / 3 * 3));
}
BENCHMARK(BM_ToCharsDoubles)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
