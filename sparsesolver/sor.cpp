// sor: adaptive successive overrelaxation (method 3); itsor: one of its
// iterations; tau: the table of relaxation factors it starts from; ipstr:
// how long it waits after setting a factor before it trusts the estimate.
//
// sor takes the arguments of every driver (see zodude.hpp).  Each iteration
// is one forward SOR sweep on the scaled system, updating U in place.  While
// adaptive, the observed reduction of the change between sweeps estimates
// the spectral radius SPECR, from it CME, and from CME a new relaxation
// factor, set at the start of the next iteration but never above the next
// entry of the factor table.  WORK needs n reals: WORK(1..n) receives a copy
// of the scaled right-hand side at every iteration.  IWORK needs 3n integers
// with red-black ordering (IPARM(9) >= 0) and n with row removal.
//
// itsor(n, ia, ja, a, rhs, u, w, rec)
//   n, ia, ja, a, rhs  the scaled system
//   u    the iterate (in/out)
//   w    n reals of scratch (the sweep's right-hand side)
//   rec  the iteration state kept from one iteration to the next (set at
//        ITER = 0)
//
// tau(i)     the factor table: 1.5, 1.8, 1.85, 1.9, 1.94, 1.96, 1.975, 1.985
//            for i = 1 .. 8, 1.992 beyond
// ipstr(om)  the smallest p in 6 .. 940 with p (om - 1)^(p-1) <= 0.5, or 940
//
// A new estimate of CME proposes the factor that is best for it,
// 2 / (1 + sqrt(|1 - CME^2|)).
#include <algorithm>
#include <cmath>

#include "sparsesolver/driver.hpp"
#include "sparsesolver/zodude.hpp"

namespace zodude {

double tau(int i) {
  static constexpr double table[8] = {1.5, 1.8, 1.85, 1.9, 1.94, 1.96, 1.975, 1.985};
  return i > 8 ? 1.992 : table[i - 1];
}

int ipstr(double om) {
  const double base = om - 1.0;
  int p = 6;
  while (static_cast<double>(static_cast<float>(p)) * ipow(base, p - 1) > 0.5 && p < 940) ++p;
  return p;
}

namespace {

// The factor that is best for the Jacobi eigenvalue estimate cme.
double best_factor(double cme) { return 2.0 / (1.0 + std::sqrt(std::fabs(1.0 - cme * cme))); }

}  // namespace

void itsor(State& st, int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec w, SorRecurrence& rec) {
  bool q1 = false;
  if (st.ITER == 0) {
    // No test at iteration 0: clears CONVERGED, the norm of u counts as 1.
    pstop(st, n, u, 0.0, 0.0, 0, q1);
    rec.omprop = st.OMEGA;
    rec.iptest = 2;
    rec.isince = 0;
    rec.ismall = 0;
    if (st.ADAPT) {
      st.OMEGA = 1.0;
      rec.ipchg = 4;
      rec.omchg = rec.omprop > 1.0;
    } else {
      rec.omchg = false;
    }
  }

  if (rec.omchg) {
    rec.omchg = false;
    ++st.ITCHG;
    rec.isince = 0;
    rec.ismall = 0;
    st.OMEGA = std::min(rec.omprop, tau(st.ITCHG));
    const float wait = static_cast<float>((st.OMEGA - 1.0) / (2.0 - st.OMEGA));
    rec.iptest = std::max(3, static_cast<int>(wait));
    rec.ipchg = ipstr(st.OMEGA);
  }

  const double specr_before = st.SPECR;
  st.PSRES_OLD = st.PSRES_NEW;
  dcopy(n, rhs.p, w.p);
  pfsor1(st, n, ia, ja, a, u, w);

  // h: the convergence constant of the stopping test.
  bool test = true;
  double h = st.OMEGA - 1.0;
  if (st.PSRES_NEW == 0.0) {
    ++rec.ismall;
  } else {
    if (st.ITER > 0) st.SPECR = st.PSRES_NEW / st.PSRES_OLD;
    if (rec.isince < rec.iptest || st.SPECR >= 1.0) {
      test = false;
    } else if (st.SPECR > st.OMEGA - 1.0) {
      h = st.SPECR;
    } else {
      ++rec.ismall;
    }
  }

  if (test) {
    pstop(st, n, u, st.PSRES_NEW * st.PSRES_NEW, h, 1, q1);
    if (!st.CONVERGED && st.ADAPT && rec.isince >= rec.ipchg) {
      bool renew = false;
      if (st.OMEGA <= 1.0) {
        st.CME = std::sqrt(std::fabs(st.SPECR));
        renew = true;
      } else if (rec.ismall == 0 && st.SPECR > std::pow(st.OMEGA - 1.0, st.FF) &&
                 st.SPECR + 5.0e-5 > specr_before) {
        st.CME = (st.SPECR + st.OMEGA - 1.0) / (st.OMEGA * std::sqrt(std::fabs(st.SPECR)));
        renew = true;
      }
      if (renew) {
        rec.omchg = true;
        rec.omprop = best_factor(st.CME);
      }
    }
  }

  iterm(st, n, a, u, w, 3);
  ++rec.isince;
}

namespace {

long long sor_workspace(int n, int /*nb*/, int /*itmax*/, int /*isym*/) { return n; }

void sor_iterate(State& st, const DriverCall& c) {
  const DVec w = c.work;
  SorRecurrence rec;
  iteration_loop(st, [&](bool) {
    itsor(st, c.n, c.ia, c.ja, c.a, c.rhs, c.u, w, rec);
    return true;
  });
}

// U is updated in place: it already holds the last iterate.
void keep_iterate(State& /*st*/, const DriverCall& /*c*/) {}

const DriverKind& sor_kind() {
  static const DriverKind kind = [] {
    DriverKind k = driver_kind(3, "SOR");
    k.banner = true;
    k.legend = {};
    k.adaptive_legend = "(///1X,'CME IS THE ESTIMATE OF THE LARGEST EIGENVALUE OF',' THE JACOBI MATRIX')";
    k.legend_tail = "(1X,'OMEGA IS THE RELAXATION FACTOR')";
    k.workspace = sor_workspace;
    k.iterate = sor_iterate;
    k.take_solution = keep_iterate;
    k.writes_omega = true;
    return k;
  }();
  return kind;
}

}  // namespace

void sor(int n, int* ia, int* ja, double* a, double* rhs, double* u, int* iwork, int nw, double* work, int* iparm,
         double* rparm, int& ier) {
  run_driver(sor_kind(), package_state(), driver_call(n, ia, ja, a, rhs, u, iwork, nw, work, iparm, rparm), ier);
}

}  // namespace zodude
