// The adaptive procedure of the conjugate-gradient methods.  The methods
// select their variant by the basic method they accelerate: 1 Jacobi,
// 2 reduced system, 3 symmetric SOR.
//
// parcon(wprod, c1, c2, c3, c4, gamold, rhotmp, method)
//   the acceleration parameters GAMMA and RHO of this iteration and the
//   coefficients of the three-term recurrence:
//     new iterate        = c1 pseudo-residual + c2 current + c3 previous
//     new pseudo-residual = c1 image + c4 current + c3 previous
//   wprod    the inner product the method forms from its pseudo-residual
//   gamold   (out) GAMMA before this step
//   rhotmp   (in/out) in full storage the auxiliary product for RHO; out:
//            RHO before this step
//
// cg_step(n, u, u1, d, d1, image, rec, method)
//   one step of the recurrence with wprod = (d, image): u1 and d1 (the
//   previous iterate and pseudo-residual) receive the new ones
//
// chgcon(tri, rec, method)
//   appends one column to the tridiagonal matrix of the conjugate-gradient
//   polynomial and takes its largest eigenvalue as the new estimate: CME
//   (Jacobi), CME squared (reduced system), SPRIME while fully adaptive,
//   else SPECR (symmetric SOR).  Turns the adaptive mode off when the
//   estimate has settled or its computation fails.
//   tri      the tridiagonal matrix in the caller's workspace (2 ITMAX
//            values, 4 ITMAX in full storage for the QR route's scratch)
//   rec      GAMMA and RHO of two iterations back (read) and the estimate
//            of the previous computation (in/out)
#include <cmath>

#include "sparsesolver/package.hpp"

namespace zodude {

void parcon(State& st, double dtnrm, double& c1, double& c2, double& c3, double& c4, double& gamold,
            double& rhotmp, int ibmth) {
  gamold = st.GAMMA;
  const double rhoold = st.RHO;
  if (ibmth <= 2)
    st.GAMMA = 1.0 / (1.0 - dtnrm / st.PSRES_NEW);
  else if (ibmth == 3)
    st.GAMMA = st.PSRES_NEW / dtnrm;

  if (st.ITER == st.ITCHG)
    st.RHO = 1.0;
  else if (st.ISYM != 0)
    st.RHO = 1.0 / (1.0 - st.GAMMA * rhotmp / st.PSRES_OLD);
  else
    st.RHO = 1.0 / (1.0 - st.GAMMA * st.PSRES_NEW / (gamold * st.PSRES_OLD * rhoold));

  st.PSRES_OLD = st.PSRES_NEW;
  rhotmp = rhoold;
  c1 = st.RHO * st.GAMMA;
  c2 = st.RHO;
  c3 = 1.0 - st.RHO;
  c4 = st.RHO * (1.0 - st.GAMMA);
}

void cg_step(State& st, int n, DVec u, DVec u1, DVec d, DVec d1, DVec image, CgRecurrence& rec, int ibmth) {
  const double wprod = ddot(n, d.p, image.p);
  double c1 = 0.0;
  double c2 = 0.0;
  double c3 = 0.0;
  double c4 = 0.0;
  if (st.ISYM != 0) {
    double rhotmp = ddot(n, image.p, d1.p);
    parcon(st, wprod, c1, c2, c3, c4, rec.gamma_prev, rhotmp, ibmth);
    rec.rho_prev = rhotmp;
  } else {
    parcon(st, wprod, c1, c2, c3, c4, rec.gamma_prev, rec.rho_prev, ibmth);
  }
  sum3(n, c1, d, c2, u, c3, u1);
  sum3(n, c1, image, c4, d, c3, d1);
}

void chgcon(State& st, CgTridiag tri, CgRecurrence& rec, int ibmth) {
  double start = 0.0;
  int ip = 0;
  if (ibmth == 2) {
    start = st.CME * st.CME;
    ip = st.ITER;
  } else if (ibmth == 3) {
    start = st.ADAPT ? st.SPRIME : st.SPECR;
    ip = st.ITER - st.ITCHG;
  } else {
    start = st.CME;
    ip = st.ITER;
  }

  double estimate = 0.0;
  if (ip <= 0) {
    rec.est_prev = 0.0;
  } else if (ip == 1) {
    estimate = 1.0 - 1.0 / st.GAMMA;
    tri.d(1) = estimate;
    tri.e(1) = 0.0;
  } else {
    if (std::fabs(start - rec.est_prev) <= st.ZETA * start) {
      // Settled: the estimate is kept for the rest of the solve.
      st.ADAPT = false;
      st.PARTAD = false;
      return;
    }
    rec.est_prev = start;
    tri.d(ip) = 1.0 - 1.0 / st.GAMMA;
    tri.e(ip) = (st.RHO - 1.0) / (st.RHO * rec.rho_prev * st.GAMMA * rec.gamma_prev);

    int ier = 0;
    if (st.ISYM == 0) {
      estimate = eigvss(st, ip, tri, start, st.ZETA, st.ITMAX, ier);
    } else {
      const DVec diag = tri.after(ip);
      estimate = eigvns(st, ip, tri, diag, diag.at(ip + 1), ier);
    }
    if (ier != 0) {
      if (st.LEVEL >= 2) {
        if (st.ISYM == 0)
          out(st,
              "(/10X,'DIFFICULTY IN COMPUTATION OF MAXIMUM EIGENVALUE'/15X,'OF ITERATION MATRIX'/10X,'SUBROUTINE ZBRENT RETURNED IER =',I5)",
              ier);
        else
          out(st,
              "(/10X,'DIFFICULTY IN COMPUTATION OF MAXIMUM EIGENVALUE'/15X,'OF ITERATION MATRIX'/10X,'SUBROUTINE EQRT1S RETURNED IER =',I5)",
              ier);
      }
      st.ADAPT = false;
      st.PARTAD = false;
      if (st.LEVEL >= 2)
        out(st,
            "(/10X,'ESTIMATE OF MAXIMUM EIGENVALUE OF JACOBI   '/15X,'MATRIX (CME) NOT ACCURATE'/10X,'ADAPTIVE PROCEDURE TURNED OFF AT ITERATION ',I5/10X,'FINAL ESTIMATE OF MAXIMUM EIGENVALUE =',D15.7/)",
            st.ITER, start);
      return;
    }
  }

  if (ibmth == 2) {
    st.CME = std::sqrt(std::fabs(estimate));
  } else if (ibmth == 3) {
    if (st.ADAPT)
      st.SPRIME = estimate;
    else
      st.SPECR = estimate;
  } else {
    st.CME = estimate;
  }
}

}  // namespace zodude
