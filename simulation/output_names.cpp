// output_names: prefix, suffixes and the 20-character cut.
#include "simulation/output_names.hpp"

#include "model/fem_globalmodule.hpp"

namespace qv {

// Turns the run name in the global module into the eight fixed-width result-file names stored
// beside it. Both build functions read filename, cut out its prefix and pass it to one shared
// routine. So filename must be set before either runs, and a later call replaces the names an
// earlier one left.
std::string output_prefix(const rt::FixedText<20>& filename) {
  const std::string_view all = filename.view();
  const std::size_t blank = all.find(' ');
  if (blank == std::string_view::npos) return std::string();
  return std::string(all.substr(0, blank + 1));
}

rt::FixedText<20> output_name(const std::string_view prefix, const std::string_view suffix) {
  std::string whole(prefix);
  whole += suffix;
  return rt::FixedText<20>(whole);
}

std::string continuation_name(const std::string_view prefix) {
  std::string whole(prefix);
  whole += ".CON";
  return whole;
}

std::string file_name(const rt::FixedText<20>& name) { return std::string(name.trimmed()); }

namespace {

// The longest suffixes have 9 characters, so a prefix of up to 11 leaves every name whole; with
// 12, "bvout.dat" would lose its final "t".
void build_names(const std::string& prefix) {
  FemGlobalModule& fem = fem_globalmodule();
  fem.ofile = output_name(prefix, "bvout.dat");
  fem.efile = output_name(prefix, "bveta.dat");
  fem.vecfile = output_name(prefix, "V.PLT");
  fem.npfile = output_name(prefix, "out.dat");
  fem.prefile = output_name(prefix, "WPRES.dat");
  fem.pfile = output_name(prefix, "PHIT.dat");
  fem.yfile = output_name(prefix, "INFO.dat");
  fem.prfile = output_name(prefix, "PRESS.dat");
}

}  // namespace

void build_output_names() { build_names(output_prefix(fem_globalmodule().filename)); }

void build_continuation_names() { build_names(output_prefix(fem_globalmodule().filename) + "N"); }

}  // namespace qv
