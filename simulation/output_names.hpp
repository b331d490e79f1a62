// output_names: the result-file names built from the run name.
//
// The output prefix is the run name up to and including its first blank
// ("run" gives "run "), empty when all 20 characters are non-blank.  Each
// output name is the prefix followed by a fixed suffix, cut to 20 characters;
// the continuation file is the prefix followed by ".CON", not cut.
#pragma once

#include <string>
#include <string_view>

#include "runtime/fixedtext.hpp"

namespace qv {

std::string output_prefix(const rt::FixedText<20>& filename);
// prefix + suffix, cut to 20 characters and filled with blanks.
rt::FixedText<20> output_name(std::string_view prefix, std::string_view suffix);
std::string continuation_name(std::string_view prefix);
// The name a file is opened under: the text without its trailing blanks.
std::string file_name(const rt::FixedText<20>& name);

// Sets ofile, efile, vecfile, npfile, prefile, pfile, yfile and prfile of
// fem_globalmodule() from its filename.
void build_output_names();
// The same for a continuation run, whose names carry an "N" after the prefix
// ("Nbvout.dat", "Nbveta.dat", "NV.PLT", "Nout.dat", "NWPRES.dat",
// "NPHIT.dat", "NINFO.dat", "NPRESS.dat"), so that none of them empties a
// file of the run it continues.
void build_continuation_names();

}  // namespace qv
