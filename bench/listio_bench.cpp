// Free-format output of doubles (ListWriter) beside a plain std::to_chars
// loop over the same numbers, in values per second.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "runtime/listio.hpp"

namespace {

// Values of the kind the result files hold: mostly fixed-point magnitudes,
// some small ones that take the scientific form.
const std::vector<double>& sample() {
  static const std::vector<double> values = [] {
    std::mt19937_64 gen(2024);
    std::uniform_real_distribution<double> mant(-10.0, 10.0);
    std::uniform_int_distribution<int> expo(-8, 4);
    std::vector<double> v(4096);
    for (double& x : v) x = mant(gen) * std::pow(10.0, expo(gen));
    return v;
  }();
  return values;
}

// Records of three values, as the writers of the result files make them.
void BM_ListWriterDoubles(benchmark::State& state) {
  const std::vector<double>& v = sample();
  std::string out;
  out.reserve(1 << 20);
  for (auto _ : state) {
    out.clear();
    for (std::size_t i = 0; i + 3 <= v.size(); i += 3) rt::list_to(out, v[i], v[i + 1], v[i + 2]);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(v.size() / 3 * 3));
}
BENCHMARK(BM_ListWriterDoubles);

// The shortest round-trip form, appended to a string with a blank between.
void BM_ToCharsDoubles(benchmark::State& state) {
  const std::vector<double>& v = sample();
  std::string out;
  out.reserve(1 << 20);
  for (auto _ : state) {
    out.clear();
    for (std::size_t i = 0; i + 3 <= v.size(); ++i) {
      char buf[32];
      const auto r = std::to_chars(buf, buf + sizeof buf, v[i]);
      out.append(buf, r.ptr);
      out.push_back(' ');
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(v.size() - 2));
}
BENCHMARK(BM_ToCharsDoubles);

}  // namespace

BENCHMARK_MAIN();
