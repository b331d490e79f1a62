// Continuation-file writer; see write_continuation.hpp.
#include "simulation/write_continuation.hpp"

#include "runtime/files.hpp"
#include "runtime/format.hpp"
#include "runtime/listio.hpp"
#include "model/fem_globalmodule.hpp"
#include "simulation/output_names.hpp"

namespace qv {

std::string continuation_file_name() {
  return continuation_name(output_prefix(fem_globalmodule().filename));
}

std::string_view node_record_layout(const bool abm) {
  // The field counts must match the values put per node in write_continuation: 2 + 9 + 1 = 12 with
  // the history, 2 + 2 + 1 = 5 without.
  return abm ? "(ES15.5,ES15.5,ES15.5,ES15.5,ES15.5,ES15.5,ES15.5,ES15.5,ES15.5,ES15.5,ES15.5,ES15.5)"
             : "(ES15.5,ES15.5,ES15.5,ES15.5,ES15.5)";
}

void write_continuation() {
  const FemGlobalModule& s = fem_globalmodule();
  // The only state a chain of runs has: written to "<name>.tmp" and put in
  // the place of the old file when whole, so that a run killed while it
  // writes leaves the old file as it was.
  rt::OutFile con;
  con.open(continuation_file_name(), rt::OpenMode::replace_at_close);
  rt::list_write(con, s.h, s.l, s.def, s.omg, s.dt, s.ti, s.smiter, s.nx, s.nz, s.xwp0, s.xwp1, s.xwp2, s.xwp3,
                 s.xwp4, s.xwp5);
  rt::list_write(con, s.startdata, s.enddata, s.lbeach, s.initdx);
  rt::list_write(con, s.meth, " ", s.timeseries);
  // The node records: the history levels of the Adams-Bashforth-Moulton
  // scheme take the place of the velocities.
  const bool abm = s.tmeth == "ABM";
  const rt::Layout& L = rt::Layout::get(node_record_layout(abm));
  const AbmStorage& history = abm_storage();
  for (int k = 1; k <= s.nx + 1; ++k) {
    rt::RecordWriter w(con.buffer(), L);
    w.put(s.x(k)).put(s.eta(k));
    if (abm) {
      for (const Array2<double>* h : {&history.oldfps, &history.oldv1, &history.oldv2}) {
        w.put((*h)(k, 1)).put((*h)(k, 2)).put((*h)(k, 3));
      }
    } else {
      w.put(s.v1(k)).put(s.v2(k));
    }
    w.put(s.fps(k));
    w.finish();
    con.commit();
  }
  con.close();
}

}  // namespace qv
