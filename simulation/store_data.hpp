// store_data: the per-step result files, called at the end of every step
// with ti at the step's end time.
//
// Writes the wave-gauge series (ofile), the probe-array series (npfile), the
// surface profiles (efile) and the Tecplot mesh snapshots (vecfile) at the
// snapshot steps (mcycle = itec or the last step; itec then moves on by
// itervec), the surface snapshots "XY_FEM.DAT" (every 50th step, every 25th
// after step 3001), the node file "FEMNODE.DAT" (every step) and the element
// file "FEMELE.DAT" (step 1).  The first four stay open for the run in the
// record of open result files; they are created or emptied at step 1.  At
// the last step it writes out every result file still open (a write failure
// is fatal there, before anything reports success), then prints the
// completion messages, pauses for the operator and writes the continuation
// file.
//
// "FEMNODE.DAT" is written to "FEMNODE.DAT.tmp" and renamed over the old copy
// once complete (removed instead on failure), so that a reader or the end of
// the run by a signal never finds it half-written.  A link named
// "FEMNODE.DAT" is therefore replaced by the new file, not written through.
#pragma once

namespace qv {

void store_data();

}  // namespace qv
