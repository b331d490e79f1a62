// write_continuation: the continuation file written at the end of a run.
//
// Name: the output prefix of filename (its text up to and including the
// first blank; empty when it has none) followed by ".CON", not cut to 20
// characters; created or replaced whole (written as "<name>.tmp" and renamed
// over it when complete, so that it is always the old file or the new one; a
// link of that name is replaced, not written through).  Records 1-3 are free-format: h, l,
// def, omg, dt, ti, smiter, nx, nz, xwp0 ... xwp5; startdata, enddata,
// lbeach, initdx; meth and timeseries (4 characters each, one blank between).
// Then one record per surface node k, in ES15.5 fields: with tmeth = "ABM"
// twelve values, x, eta, the three history levels of oldfps, of oldv1 and of
// oldv2 (oldest first), fps; with any other tmeth five, x, eta, v1, v2, fps.
#pragma once

#include <string>
#include <string_view>

namespace qv {

void write_continuation();

// The continuation file's name for the current filename.
std::string continuation_file_name();

// The layout of the node records: twelve ES15.5 fields for "ABM", five
// otherwise (the reader uses the same).
std::string_view node_record_layout(bool abm);

}  // namespace qv
