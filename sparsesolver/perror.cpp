// perror: error analysis after a solve; vout: vector print; timer: CPU time.
//
// perror(n, ia, ja, a, rhs, u, w, digit1, digit2, idgts)
//   n .. rhs   the restored system
//   u          the solution
//   w          n-long scratch vector, receives the residual rhs - A u
//   digit1     digits estimated from the stopping test (out)
//   digit2     digits estimated from the relative residual (out)
//   idgts      print switch: >= 1 the digit lines (at print level >= 1),
//              2 also the solution, 3 the residual instead, 4 both
// vout(n, v, iswt)  prints v; iswt 1 "RESIDUAL VECTOR", 2 "SOLUTION VECTOR"
#include <algorithm>
#include <cmath>

#include "runtime/clock.hpp"
#include "sparsesolver/package.hpp"

namespace zodude {

void perror(State& st, int n, IVec ia, IVec ja, DVec a, DVec rhs, DVec u, DVec w, double& digit1,
            double& digit2, int idgts) {
  double dig1 = 0.0;
  double dig2 = 0.0;
  if (n > 0) {
    dig1 = -std::log10(std::fabs(st.DRELPR));
    if (st.STOPVAL > 0.0) dig1 = -std::log10(std::fabs(st.STOPVAL));

    // The residual is formed also for a zero right-hand side, so that its
    // print shows rhs - A u and not the scratch vector's old content.
    pmult(st, n, ia, ja, a, u, w);
    wevmw(n, rhs, w);
    const double bnrm = ddot(n, rhs.p, rhs.p);
    if (bnrm == 0.0) {
      dig2 = -std::log10(std::fabs(st.DRELPR));
    } else {
      const double t = ddot(n, w.p, w.p) / bnrm;
      dig2 = t != 0.0 ? -0.5 * std::log10(std::fabs(t)) : -std::log10(std::fabs(st.DRELPR));
    }

    if (idgts >= 1 && st.LEVEL >= 1) {
      out(st,
          "(/6X,'APPROX. NO. OF DIGITS (EST. REL. ERROR) =',F5.1,2X,'(DIGIT1)'/3X,'APPROX. NO. OF DIGITS (EST. REL. RESIDUAL) =',F5.1,2X,'(DIGIT2)')",
          dig1, dig2);
      if (idgts >= 2 && idgts <= 4) {
        if (idgts != 3) vout(st, n, u, 2);
        if (idgts >= 3) vout(st, n, w, 1);
      }
    }
  }
  digit1 = dig1;
  digit2 = dig2;
}

void vout(const State& st, int n, DVec v, int iswt) {
  if (iswt == 1) out(st, "(//5X,'RESIDUAL VECTOR')");
  if (iswt == 2) out(st, "(//5X,'SOLUTION VECTOR')");
  rt::OutFile& con = rt::console();
  {
    rt::RecordWriter w(con.buffer(), "(10X,8I15)");
    const int m = std::min(n, 8);
    for (int i = 1; i <= m; ++i) w.put(i);
    w.finish();
  }
  con.commit();
  out(st, "(10X,120('-')/)");
  const rt::Layout& line = rt::Layout::get("(4X,I5,'+  ',8D15.5)");
  for (int j = 1; j <= n; j += 8) {
    rt::RecordWriter w(con.buffer(), line);
    w.put(j - 1);
    const int jend = std::min(j + 7, n);
    for (int i = j; i <= jend; ++i) w.put(v(i));
    w.finish();
    con.commit();
  }
}

float timer() { return rt::cpu_seconds(); }

}  // namespace zodude
