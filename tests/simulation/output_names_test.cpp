// Output names of the three run-name cases.
#include "simulation/output_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/fem_globalmodule.hpp"

namespace {

// Returns the eight names held in the model state, in the order of the loop below, then the
// continuation file's name as the ninth entry; the expected lists must keep that order.
std::vector<std::string> names_for(std::string_view run, const bool continuation = false) {
  qv::reset_model_state();
  qv::FemGlobalModule& fem = qv::fem_globalmodule();
  // The run name must be in place before either builder is called, since neither takes it as an
  // argument.
  fem.filename = run;
  if (continuation) {
    qv::build_continuation_names();
  } else {
    qv::build_output_names();
  }
  std::vector<std::string> r;
  for (const rt::FixedText<20>* n : {&fem.ofile, &fem.efile, &fem.vecfile, &fem.npfile, &fem.prefile, &fem.pfile,
                                     &fem.yfile, &fem.prfile})
    r.push_back(qv::file_name(*n));
  // Worked out from the run name alone, so it comes out the same whichever builder ran.
  r.push_back(qv::continuation_name(qv::output_prefix(fem.filename)));
  // The names are already held as strings in r, so clearing the model state here does not lose
  // them.
  qv::reset_model_state();
  return r;
}

TEST(OutputNames, ShortRunNameKeepsItsBlank) {
  // The prefix is "run " with one blank, so "bvout.dat" becomes "run bvout.dat".
  EXPECT_EQ(names_for("run"), (std::vector<std::string>{"run bvout.dat", "run bveta.dat", "run V.PLT", "run out.dat",
                                                        "run WPRES.dat", "run PHIT.dat", "run INFO.dat",
                                                        "run PRESS.dat", "run .CON"}));
}

TEST(OutputNames, TwentyNonBlankCharactersGiveNoPrefix) {
  // With no blank among the 20 characters the prefix is empty, and each name is just its ending.
  EXPECT_EQ(names_for("abcdefghijklmnopqrst"),
            (std::vector<std::string>{"bvout.dat", "bveta.dat", "V.PLT", "out.dat", "WPRES.dat", "PHIT.dat", "INFO.dat",
                                      "PRESS.dat", ".CON"}));
}

TEST(OutputNames, FifteenCharactersAreCutButNotTheContinuationFile) {
  // The prefix takes 15 + 1 = 16 characters, leaving 4 of the 20: "bvout.dat" shrinks to "bvou",
  // while ".CON" just fits.
  EXPECT_EQ(names_for("abcdefghijklmno"),
            (std::vector<std::string>{"abcdefghijklmno bvou", "abcdefghijklmno bvet", "abcdefghijklmno V.PL",
                                      "abcdefghijklmno out.", "abcdefghijklmno WPRE", "abcdefghijklmno PHIT",
                                      "abcdefghijklmno INFO", "abcdefghijklmno PRES", "abcdefghijklmno .CON"}));
}

// A continuation run's names carry an "N" after the prefix, all eight of
// them, and are cut to 20 characters like the others; the continuation file
// keeps its name.
TEST(OutputNames, ContinuationNamesCarryAnN) {
  EXPECT_EQ(names_for("run", true),
            (std::vector<std::string>{"run Nbvout.dat", "run Nbveta.dat", "run NV.PLT", "run Nout.dat", "run NWPRES.dat",
                                      "run NPHIT.dat", "run NINFO.dat", "run NPRESS.dat", "run .CON"}));
  // The "N" uses one of the 4 characters left, so only three of each ending remain, as in "Nbvo".
  EXPECT_EQ(names_for("abcdefghijklmno", true),
            (std::vector<std::string>{"abcdefghijklmno Nbvo", "abcdefghijklmno Nbve", "abcdefghijklmno NV.P",
                                      "abcdefghijklmno Nout", "abcdefghijklmno NWPR", "abcdefghijklmno NPHI",
                                      "abcdefghijklmno NINF", "abcdefghijklmno NPRE", "abcdefghijklmno .CON"}));
  // An empty prefix still gets the "N", which then stands first in the name.
  EXPECT_EQ(names_for("abcdefghijklmnopqrst", true),
            (std::vector<std::string>{"Nbvout.dat", "Nbveta.dat", "NV.PLT", "Nout.dat", "NWPRES.dat", "NPHIT.dat",
                                      "NINFO.dat", "NPRESS.dat", ".CON"}));
}

}  // namespace
