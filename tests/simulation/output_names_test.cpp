// Output names of the three run-name cases.
#include "simulation/output_names.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/fem_globalmodule.hpp"

namespace {

std::vector<std::string> names_for(std::string_view run) {
  qv::reset_model_state();
  qv::FemGlobalModule& fem = qv::fem_globalmodule();
  fem.filename = run;
  qv::build_output_names();
  std::vector<std::string> r;
  for (const rt::FixedText<20>* n : {&fem.ofile, &fem.efile, &fem.vecfile, &fem.npfile, &fem.prefile, &fem.pfile,
                                     &fem.yfile, &fem.prfile})
    r.push_back(qv::file_name(*n));
  r.push_back(qv::continuation_name(qv::output_prefix(fem.filename)));
  qv::reset_model_state();
  return r;
}

TEST(OutputNames, ShortRunNameKeepsItsBlank) {
  EXPECT_EQ(names_for("run"), (std::vector<std::string>{"run bvout.dat", "run bveta.dat", "run V.PLT", "run out.dat",
                                                        "run WPRES.dat", "run PHIT.dat", "run INFO.dat",
                                                        "run PRESS.dat", "run .CON"}));
}

TEST(OutputNames, TwentyNonBlankCharactersGiveNoPrefix) {
  EXPECT_EQ(names_for("abcdefghijklmnopqrst"),
            (std::vector<std::string>{"bvout.dat", "bveta.dat", "V.PLT", "out.dat", "WPRES.dat", "PHIT.dat", "INFO.dat",
                                      "PRESS.dat", ".CON"}));
}

TEST(OutputNames, FifteenCharactersAreCutButNotTheContinuationFile) {
  EXPECT_EQ(names_for("abcdefghijklmno"),
            (std::vector<std::string>{"abcdefghijklmno bvou", "abcdefghijklmno bvet", "abcdefghijklmno V.PL",
                                      "abcdefghijklmno out.", "abcdefghijklmno WPRE", "abcdefghijklmno PHIT",
                                      "abcdefghijklmno INFO", "abcdefghijklmno PRES", "abcdefghijklmno .CON"}));
}

}  // namespace
