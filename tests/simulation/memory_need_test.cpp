// memory_need against the memory a run really takes: every allocation of
// this test program goes through a counting operator new, and the peak of
// the bytes held during start-up and one full step must lie within the need
// worked out from the settings, and not far below it.
//
// GCC 12 at -O3 reports overlapping copies of impossible sizes in the string
// assignments it inlines into the test table below, a false positive of
// -Wrestrict.
#pragma GCC diagnostic ignored "-Wrestrict"

#include "simulation/memory_need.hpp"

#include <gtest/gtest.h>

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <vector>

#include "fieldsolver/bandsolve.hpp"
#include "fieldsolver/matrix_details.hpp"
#include "fieldsolver/meshingdep.hpp"
#include "model/fem_globalmodule.hpp"
#include "simulation/input_femdata.hpp"
#include "simulation/time_step_loop.hpp"
#include "support/testsupport.hpp"
#include "startup_support.hpp"

namespace {

std::atomic<bool> counting{false};
std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> peak{0};

void count(const std::int64_t bytes) {
  if (!counting.load(std::memory_order_relaxed)) return;
  const std::int64_t now = held.fetch_add(bytes) + bytes;
  std::int64_t p = peak.load();
  while (now > p && !peak.compare_exchange_weak(p, now)) {
  }
}

}  // namespace

// Hidden from the optimiser, which would otherwise pair the free() inside
// with the new expression of a caller and warn of a mismatch.
[[gnu::noipa]] void* operator new(std::size_t n) {
  void* p = std::malloc(n > 0 ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  count(static_cast<std::int64_t>(malloc_usable_size(p)));
  return p;
}
[[gnu::noipa]] void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  count(-static_cast<std::int64_t>(malloc_usable_size(p)));
  std::free(p);
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }

namespace {

using qvtest::Settings;

struct Case {
  const char* what;
  std::function<void(Settings&)> change;
};

TEST(MemoryNeed, BoundsThePeakOfStartUpAndOneStep) {
  const std::vector<Case> cases = {
      {"band solve", [](Settings& s) { s.method = "1"; s.nx = "4"; s.nz = "200"; }},
      {"band solve and FEM projection", [](Settings& s) { s.nx = "4"; s.nz = "200"; }},
      {"long surface", [](Settings& s) { s.method = "1"; s.nx = "2499"; s.nz = "8"; s.length = "250.0"; }},
      {"output sections", [](Settings& s) { s.sections = "0.5 1.5 1 60000"; }},
      {"pressure gauges", [](Settings& s) { s.press.assign(60000, "1.0 -0.5"); }},
      {"time series", [](Settings& s) { s.series("paddle.dat"); s.ncycle = "100000"; s.dt = "0.0001"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qvtest::ScratchDir dir;
    Settings s;
    s.ncycle = "2";  // the step below is not the last, so it does not pause
    s.smiter = "1";  // and it regrids
    s.nx = "4";
    s.nz = "2";
    c.change(s);
    qvtest::write_file(dir.file("FEMINPUT.dat"), s.text());
    qvtest::write_file(dir.file("paddle.dat"), "2\n-1.0 0.0\n100.0 0.5\n");
    qv::reset_model_state();
    qv::band_workspace() = qv::BandWorkspace{};

    held = 0;
    peak = 0;
    counting = true;
    qv::input_femdata();
    qv::FemGlobalModule& fem = qv::fem_globalmodule();
    qv::meshingdep(fem.node, fem.nx, fem.nz, fem.alpha, fem.slopeab, fem.slopebb, fem.slopecb, fem.slopedb,
                   fem.eta, fem.x, fem.h, fem.h0, fem.coord, fem.bedcase);
    qv::matrix_details();
    fem.mcycle = 1;
    qv::time_step();
    counting = false;

    const double need = static_cast<double>(qv::memory_need(fem).total());
    const double taken = static_cast<double>(peak.load());
    // The need allows for the worst case of each working array (column
    // windows over the whole mesh, a record buffer that doubles), so it may
    // lie well above what one run takes, but not far.
    EXPECT_GE(need, taken);
    EXPECT_LE(need, 1.6 * taken);
    qv::reset_model_state();
    qv::band_workspace() = qv::BandWorkspace{};
  }
}

TEST(MemoryNeed, SaturatesInsteadOfWrapping) {
  qv::reset_model_state();
  qv::FemGlobalModule& fem = qv::fem_globalmodule();
  fem.nxmov = 2147483646;
  fem.nymov = 2000000000;
  const qv::MemoryNeed need = qv::memory_need(fem);
  EXPECT_EQ(need.sections, UINT64_MAX);
  EXPECT_EQ(need.total(), UINT64_MAX);
  EXPECT_EQ(qv::show_bytes(need.total()), "more than 18446744073709551614");
  // Just below the wrap: 2^31 sections of 2^28 points and the 7 point arrays.
  fem.nxmov = 2147483647 - 1;
  fem.nymov = 1 << 28;
  const std::uint64_t sections = 2147483647ULL, points = 1ULL << 28;
  EXPECT_EQ(qv::memory_need(fem).sections, 8 * sections + 8 * points * sections + 56 * points);
  qv::reset_model_state();
}

}  // namespace
