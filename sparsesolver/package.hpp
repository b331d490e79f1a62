// Internals of the ZODUDE solver package: its state record, 1-based array
// views over the caller's arrays, and the routines the drivers are built from.
//
// Every routine takes the state record by reference; the public drivers pass
// the package's single instance, tests may pass a local record.
#pragma once

#include <string_view>

#include "runtime/files.hpp"
#include "runtime/format.hpp"

namespace zodude {

// A 1-based view of a caller's array (no ownership, no bounds).
template <class T>
struct Vec {
  T* p = nullptr;
  T& operator()(int i) const noexcept { return p[i - 1]; }
  // View that starts at element i.
  Vec at(int i) const noexcept { return Vec{p + (i - 1)}; }
  T* ptr(int i) const noexcept { return p + (i - 1); }
};
using IVec = Vec<int>;
using DVec = Vec<double>;

// The package's working state for one solve.  Integer slots, then the flags,
// then the reals, as every routine of the package shares them.
struct State {
  // integers
  int ITER = 0;    // number of the current iteration, 0 for the first
  int ITCHG = 0;   // iteration at which the current recurrence starts
  int ISYM = 0;    // storage mode: 0 upper triangle, other full rows
  int ITMAX = 0;   // iteration limit
  int LEVEL = 0;   // print level
  int NOUT = 0;    // output unit (every unit is the console)
  // flags
  bool ADAPT = false;      // fully adaptive (IADAPT 1 or 3)
  bool BETADT = false;     // BETAB estimated adaptively (IADAPT 1)
  bool CASEII = false;     // ICASE = 2: smallest eigenvalue taken as -CME
  bool CONVERGED = false;  // set by the stopping test
  bool PARTAD = false;     // partially adaptive (IADAPT 2)
  // reals
  double PSRES_SQ = 0;   // squared norm of the latest pseudo-residual
  double BETAB = 0;
  double CME = 0;
  double PSRES_NEW = 0;  // inner product of the change test, latest iteration
  double PSRES_OLD = 0;  // the same at the last parameter change
  double FF = 0;
  double GAMMA = 0;
  double OMEGA = 0;
  double QA = 0;
  double QT = 0;
  double RHO = 0;
  double RATEFAC = 0;    // Chebyshev convergence-rate factor r
  double SIGMA = 0;
  double SME = 0;
  double SPECR = 0;
  double SPRIME = 0;
  double DRELPR = 0;     // machine-precision constant, set by dfault only
  double STOPVAL = 0;    // latest value of the stopping test
  double UNORM_SQ = 0;   // squared norm of the iterate in the stopping test
  double ZETA = 0;       // stopping tolerance in use
};

// The package's single instance, used by the public drivers.
State& package_state();

// All package output: every unit writes to the console, in order.
template <class... Args>
void out(const State& /*st*/, std::string_view layout, const Args&... args) {
  rt::write(rt::console(), layout, args...);
}

// Integer power by repeated squaring (negative exponents give the reciprocal).
double ipow(double x, int p);

// BLAS level 1 (unit strides).
double ddot(int n, const double* x, const double* y);
void dcopy(int n, const double* x, double* y);
void daxpy(int n, double a, const double* x, double* y);

// --- parameter intake and diagnostics -------------------------------------
void echout(State& st, const int* iparm, const double* rparm, int method);
void echall(State& st, int n, IVec ia, IVec ja, DVec a, DVec rhs, const int* iparm, const double* rparm,
            int icall);
void iterm(const State& st, int n, DVec a, DVec u, DVec wk, int method);
void perror(State& st, int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec w, double& digit1,
            double& digit2, int idgts);
void vout(const State& st, int n, DVec v, int iswt);
float timer();

// --- kernels over the compressed rows and vectors --------------------------
void pssor1(const State& st, int n, IVec ia, IVec ja, DVec a, DVec u, DVec rhs, DVec fr, DVec br);
void pfsor(const State& st, int n, IVec ia, IVec ja, DVec a, DVec u, DVec rhs);
void pbsor(const State& st, int n, IVec ia, IVec ja, DVec a, DVec u, DVec rhs);
void pfsor1(State& st, int n, IVec ia, IVec ja, DVec a, DVec u, DVec rhs);
void pmult(const State& st, int n, IVec ia, IVec ja, DVec a, DVec u, DVec w);
void pjac(const State& st, int n, IVec ia, IVec ja, DVec a, DVec vec, DVec acc);
double pvtbv(const State& st, int n, IVec ia, IVec ja, DVec a, DVec v);
void sum3(int n, double c1, DVec x1, double c2, DVec x2, double c3, DVec x3);
void vevmw(int n, DVec v, DVec w);
void vevpw(int n, DVec v, DVec w);
void wevmw(int n, DVec v, DVec w);
void vfill(int n, DVec v, double value);
void ivfill(int n, IVec v, int value);

// --- scaling ---------------------------------------------------------------
// Position of the first entry of row i in column i, 0 when there is none.
int diagonal_position(IVec ia, IVec ja, int i);
void scal(int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec d, int level, int nout, int& ier);
void unscal(int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec d);

// --- semi-iterative procedure and stopping test ----------------------------
void parsi(State& st, double& c1, double& c2, double& c3, int ibmth);
bool tstchg(State& st, int ibmth);
double cheby(double qa, double qt, double rrr, int ip, double cme, double sme);
void chgsi(State& st, double dtnrm, int ibmth);
// The next iterate u1 of a semi-iteration from u and its pseudo-residual d:
// u + GAMMA d at the fresh start after a parameter change, otherwise the
// recurrence of parsi(class), c1 d + c2 u + c3 u1.
void si_step(State& st, int n, bool fresh_start, DVec d, DVec u, DVec u1, int ibmth);
void pstop(State& st, int n, DVec u, double dnrm, double ccon, int iflag, bool& q1);

// --- SSOR parameter estimation ---------------------------------------------
void omeg(State& st, double dnrm, int iflag);
bool omgstr(State& st, int ind);
bool omgchg(const State& st);
double pbeta(const State& st, int n, IVec ia, IVec ja, DVec a, DVec v, DVec w1, DVec w2);

void ssor_start(State& st, int n, IVec ia, IVec ja, DVec a, DVec w1, DVec w2, DVec w3);
void ssor_renew(State& st, int n, IVec ia, IVec ja, DVec a, DVec d, DVec w1, DVec w2);

// --- SSOR semi-iteration ---------------------------------------------------
void itsrsi(State& st, int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec u1, DVec c, DVec d, DVec ctwd,
            DVec wk);

// --- red-black ordering and row removal ------------------------------------
void prbndx(int n, int& nb, IVec ia, IVec ja, IVec perm, IVec iperm, int level, int nout, int& ier);
void permat(int n, IVec ia, IVec ja, DVec a, IVec perm, IVec irows, int isym, int level, int nout, int& ier);
void qsort(int m, IVec keys, DVec vals, int& ifail);
int bisrch(int m, IVec ivec, int ival);
void pervec(int n, DVec v, IVec perm);
void sbelm(int n, IVec ia, IVec ja, DVec a, DVec rhs, IVec imark, DVec rmax, double tol, int isym, int level,
           int nout, int& ier);

// --- conjugate-gradient procedure and eigenvalue estimation ----------------

// The tridiagonal matrix of the conjugate-gradient polynomial, two values per
// column in the caller's workspace: d(k) its diagonal, e(k) the product of
// the two couplings of rows k-1 and k (e(1) = 0).
struct CgTridiag {
  DVec v;
  double& d(int k) const noexcept { return v(2 * k - 1); }
  double& e(int k) const noexcept { return v(2 * k); }
  // The values that follow column ip (scratch of the QR route).
  DVec after(int ip) const noexcept { return v.at(2 * ip + 1); }
};

// What a conjugate-gradient iteration keeps from one iteration to the next
// within a solve: GAMMA and RHO before the latest parameter step, and the
// estimate seen by the previous eigenvalue computation.
struct CgRecurrence {
  double gamma_prev = 0.0;
  double rho_prev = 0.0;
  double est_prev = 0.0;
};

void parcon(State& st, double dtnrm, double& c1, double& c2, double& c3, double& c4, double& gamold,
            double& rhotmp, int ibmth);
void chgcon(State& st, CgTridiag tri, CgRecurrence& rec, int ibmth);
// One conjugate-gradient step of a basic method from the iterate u, its
// pseudo-residual d and the image of d under the iteration matrix: the
// parameters of parcon with (d, image) (and, in full storage, the auxiliary
// product (image, d1)), then the previous iterate and pseudo-residual are
// replaced by the new ones: u1 <- c1 d + c2 u + c3 u1,
// d1 <- c1 image + c4 d + c3 d1.
void cg_step(State& st, int n, DVec u, DVec u1, DVec d, DVec d1, DVec image, CgRecurrence& rec, int ibmth);
double eigvss(const State& st, int n, CgTridiag tri, double start, double zeta, int itmax, int& ier);
double eigvns(const State& st, int n, CgTridiag tri, DVec d, DVec e2, int& ier);
double determ(int n, CgTridiag tri, double xlmda);
void eqrt1s(const State& st, DVec d, DVec e2, int n, int m, int isw, int& ier);
void zbrent(const State& st, int n, CgTridiag tri, double ftol, int ndig, double& a, double& b, int& maxeval,
            int& ier);

// --- Jacobi conjugate gradients and semi-iteration -------------------------
void itjcg(State& st, int n, IVec ia, IVec ja, DVec a, DVec u, DVec u1, DVec d, DVec d1, DVec dtwd, CgTridiag tri,
           CgRecurrence& rec);
void itjsi(State& st, int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec u1, DVec d, int& icnt);
bool chgsme(State& st, double oldnrm, int& icnt);

// --- successive overrelaxation -------------------------------------------

// What the SOR iteration keeps from one iteration to the next within a
// solve (set at its first iteration).
struct SorRecurrence {
  double omprop = 0.0;  // factor proposed for the next setting
  bool omchg = false;   // a new factor is to be set at the next iteration
  int isince = 0;       // iterations since the factor was last set
  int iptest = 0;       // iterations after a setting before stopping tests
  int ipchg = 0;        // iterations after a setting before change tests
  int ismall = 0;       // iterations since then whose change ratio was of no use
};

double tau(int i);
int ipstr(double om);
void itsor(State& st, int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec w, SorRecurrence& rec);

// --- reduced system ---------------------------------------------------------
void prsred(int nb, int nr, IVec ia, IVec ja, DVec a, DVec y, DVec v);
void prsblk(const State& st, int nb, int nr, IVec ia, IVec ja, DVec a, DVec x, DVec v);
void itrscg(State& st, int n, int nb, IVec ia, IVec ja, DVec a, DVec u, DVec u1, DVec d, DVec d1, DVec w,
            CgTridiag tri, CgRecurrence& rec);
void itrssi(State& st, int n, int nb, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec u1, DVec d);

// --- SSOR conjugate gradients -----------------------------------------------

// The recurrence of one SSOR conjugate-gradient solve: besides the values of
// every conjugate-gradient iteration, the coefficients of the latest step
// (taken again when an inner product leaves nothing to divide by) and
// whether the iteration has stopped short of convergence.
struct SsorcgRecurrence {
  CgRecurrence cg;
  double c1 = 0.0;
  double c2 = 0.0;
  double c3 = 0.0;
  bool halted = false;
};

void itsrcg(State& st, int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec u1, DVec c, DVec c1, DVec d,
            DVec dl, DVec wk, CgTridiag tri, SsorcgRecurrence& rec);

}  // namespace zodude
