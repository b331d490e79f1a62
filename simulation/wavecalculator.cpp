// wavecalculator: linear dispersion by fixed-point iteration.
#include "simulation/wavecalculator.hpp"

#include <cmath>

namespace qv {

int wavecalculator(const double T, const double h, double& L) {
  constexpr double c156 = static_cast<double>(1.56f);
  constexpr double c628 = static_cast<double>(6.28f);
  constexpr double tol = static_cast<double>(1e-5f);
  constexpr int max_evaluations = 10000;

  const double l0 = c156 * T * T;
  const double q = c628 * h;
  // The deep-water length l0 stands in for the unknown L in this first evaluation.
  double current = l0 * std::tanh(q / l0);
  int evaluations = 1;
  // In deep water tanh is already 1: T = 1, h = 10 gives l0 = 1.56, q/l0 about 40, and L = 1.56
  // after one evaluation.
  if (std::fabs(current - l0) <= tol) {
    L = current;
    return evaluations;
  }
  while (evaluations < max_evaluations) {
    const double previous = current;
    current = l0 * std::tanh(q / previous);
    ++evaluations;
    if (std::fabs(current - previous) <= tol) {
      L = current;
      return evaluations;
    }
  }
  // A NaN iterate fails every tolerance test, so it also ends here with L unassigned.
  return evaluations;
}

}  // namespace qv
