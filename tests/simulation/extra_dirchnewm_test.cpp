// extra_dirchnewm: the outer-model coupling hook, which no setting switches
// on; its two variants on a hand-made node file.  The expected values are
// worked out by hand from the records below (the interior wall ordinates and
// what is interpolated there, to 15 digits, with a calculator).
#include "simulation/extra_dirchnewm.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "coupling_support.hpp"
#include "model/result_files.hpp"
#include "runtime/fatal.hpp"
#include "support/steploop_support.hpp"

namespace {

using coupletest::node_record;
using qvtest::fatal_message;

constexpr double tol = 1e-13;

// Every value the hook may write, to see that a call changes nothing.
std::vector<double> coupling_state() {
  const qv::FemGlobalModule& s = qv::fem_globalmodule();
  const qv::AbmStorage& abm = qv::abm_storage();
  std::vector<double> v{s.ywp1};
  for (const qv::Array1<double>* a : {&s.x, &s.eta, &s.v1, &s.v2, &s.fps, &s.ptem, &s.boundx, &s.boundy,
                                      &s.boundphi, &s.fnr, &s.fntr, &abm.curps}) {
    v.insert(v.end(), a->span().begin(), a->span().end());
  }
  return v;
}

TEST(ExtraDirchnewm, SwitchesOtherThanYChangeNothing) {
  struct Case {
    const char* name;
    std::function<void(qv::Text4&)> set;
  };
  const Case cases[] = {
      {"unset (zero bytes)", [](qv::Text4& t) { t.clear(); }},
      {"N", [](qv::Text4& t) { t = "N"; }},
      {"lower-case y", [](qv::Text4& t) { t = "y"; }},
      {"YES", [](qv::Text4& t) { t = "YES"; }},
      {"blank before Y", [](qv::Text4& t) { t = " Y"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qv::FemGlobalModule& s = qvtest::small_tank(4, 2);
    coupletest::allocate_coupling(s);
    s.fps(5) = 0.25;
    s.fnr(1) = 0.5;
    c.set(s.dirch);
    c.set(s.neum);
    const std::vector<double> before = coupling_state();
    // The node file is not open: a variant that ran would be fatal.
    EXPECT_EQ(fatal_message([] { qv::extra_dirchnewm(); }), "");
    EXPECT_EQ(coupling_state(), before);
  }
}

// nx = 3, nz = 3 cells, depth 1, alpha 1, dt 0.1: Dirichlet lists of 7
// entries, the wall nodes 13 ... 16 in entries 4 ... 7.  The snapshot: four
// records (fnz = 4) at ordinates -1, -0.6, -0.2 and 0.1 (the outer surface).
class DirichletCoupling : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  qv::FemGlobalModule* s = nullptr;
  qv::AbmStorage& abm = qv::abm_storage();

  static std::string snapshot(const char* header) {
    return std::string(header) + "\n" +                                   //
           node_record({"0.5", "-1.0", "2.0", "0.1", "0.0"}) +           //
           node_record({"0.25", "-0.6", "3.0", "0.3", "0.2"}) +          //
           node_record({"-0.5", "-0.2", "4.0", "0.5", "0.4"}) +          //
           node_record({"0.15000E+01", "0.10000E+00", "0.50000E+01", "0.70000E+00", "0.50000E+00"});
  }

  void SetUp() override {
    s = &qvtest::small_tank(3, 3, 3.0, 1.0);
    s->alpha = 1.0;
    s->dt = 0.1;
    s->ti = 2.0;
    s->fnz = 4;
    for (int j = 1; j <= 4; ++j) {
      s->fps(j) = 0.1 * j;
      s->x(j) = j - 1.0;
      s->eta(j) = 0.01 * j;
    }
    s->fps(4) = 1.25;  // becomes the wall's surface potential, fps(7)
    coupletest::allocate_coupling(*s);
    coupletest::append_wall_nodes(*s);
    s->fps(4) = 0.5;
    s->fps(5) = 0.6;
    s->fps(6) = 0.7;
    s->ptem.fill(-9.0);
    abm.oldfps(4, 1) = 0.3;
    abm.oldfps(4, 2) = -0.2;
    abm.oldfps(4, 3) = 0.1;
    coupletest::open_outer_nodes(dir, *s, snapshot("outer model, time 2.0") + snapshot("outer model, time 2.1"));
  }
  void TearDown() override { qv::reset_model_state(); }
};

TEST_F(DirichletCoupling, ReadsOneSnapshotIntoTheWallOrdinates) {
  qv::extra_dirchnewm();
  EXPECT_EQ(qv::result_files().outer_nodes.record(), 5);  // header and four records
  const double boundx[] = {10.0, 9.75, 9.0, 11.0};        // abscissae + 9.5
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(s->boundx(r), boundx[r - 1]) << r;
  EXPECT_EQ(s->ywp1, 0.1);
  // The column stretching between the bed -1 and the outer surface 0.1.
  EXPECT_EQ(s->boundy(1), -1.0);
  EXPECT_NEAR(s->boundy(2), -0.493867962167446, tol);
  EXPECT_NEAR(s->boundy(3), -0.143097900822359, tol);
  EXPECT_EQ(s->boundy(4), 0.1);

  qv::extra_dirchnewm();  // the next step reads the next snapshot
  EXPECT_EQ(qv::result_files().outer_nodes.record(), 10);
}

// Wall node 2 (y -0.4939) lies between records 2 and 3, wall node 3
// (y -0.1431) between records 3 and 4; the ends take records 1 and 4.  Then
// boundphi = -phi - (u^2+v^2)/2 - g*y.
TEST_F(DirichletCoupling, InterpolatesTheRecordsIntoBernoulliRates) {
  qv::extra_dirchnewm();
  EXPECT_NEAR(s->boundphi(1), -2.0 - 0.5 * 0.01 + 9.81, tol);
  EXPECT_NEAR(s->boundphi(2), 1.485165602459499, 1e-12);   // phi 3.26533, u 0.353066, v 0.253066
  EXPECT_NEAR(s->boundphi(3), -3.018336972277372, 1e-12);  // phi 4.18967, u 0.537935, v 0.418967
  EXPECT_NEAR(s->boundphi(4), -5.0 - 0.5 * (0.49 + 0.25) - 9.81 * 0.1, tol);
}

// The wall's surface node (surface node 4) moves with the outer surface
// velocity (0.7, 0.5); its potential rate -6.351 + 0.49 + 0.25 = -5.611
// advances fps(7) by the Adams-Bashforth weights on oldfps(4, 1..3) =
// 0.3, -0.2, 0.1; the wall nodes below take one Euler step of their rates.
TEST_F(DirichletCoupling, AdvancesTheWallNodes) {
  qv::extra_dirchnewm();
  EXPECT_NEAR(abm.curps(4), -5.611, tol);
  EXPECT_EQ(s->v1(4), 0.7);
  EXPECT_EQ(s->v2(4), 0.5);
  EXPECT_NEAR(s->x(4), 10.07, tol);
  EXPECT_NEAR(s->eta(4), 0.15, tol);
  EXPECT_NEAR(s->fps(7), 1.25 + (0.1 / 24.0) * (55.0 * -5.611 - 59.0 * 0.1 + 37.0 * -0.2 - 9.0 * 0.3), tol);
  EXPECT_NEAR(s->fps(7), -0.102520833333333, tol);
  EXPECT_NEAR(s->ptem(7), -5.611, tol);
  const double ptem[] = {7.815, 1.673863626103022, -2.553429541438894};  // boundphi + u^2 + v^2
  const double fps[] = {1.2815, 0.767386362610302, 0.444657045856111};    // 0.5, 0.6, 0.7 + dt*ptem
  for (int k = 1; k <= 3; ++k) {
    EXPECT_NEAR(s->ptem(3 + k), ptem[k - 1], 1e-12) << k;
    EXPECT_NEAR(s->fps(3 + k), fps[k - 1], 1e-12) << k;
  }
  // The integrated surface nodes are the integrator's.
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(s->fps(j), 0.1 * j);
    EXPECT_EQ(s->x(j), j - 1.0);
    EXPECT_EQ(s->ptem(j), -9.0);
  }
}

TEST_F(DirichletCoupling, BeforeTimeTwoTheWallPotentialsRest) {
  s->ti = 1.95;
  const qv::Array1<double> x = s->x, eta = s->eta;
  qv::extra_dirchnewm();
  EXPECT_EQ(qv::result_files().outer_nodes.record(), 5);  // the snapshot is read all the same
  EXPECT_EQ(s->ywp1, 0.1);
  EXPECT_NEAR(s->boundy(2), -0.493867962167446, tol);
  for (int i = 4; i <= 7; ++i) EXPECT_EQ(s->fps(i), 0.0) << i;
  for (int i = 4; i <= 6; ++i) EXPECT_EQ(s->ptem(i), 0.0) << i;
  EXPECT_EQ(s->ptem(7), -9.0);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(s->fps(j), 0.1 * j);
  EXPECT_EQ(s->x(4), x(4));
  EXPECT_EQ(s->eta(4), eta(4));
  EXPECT_EQ(s->boundphi(1), 0.0);  // nothing interpolated
}

// nx = 3, nz = 2, the ordinary lists (nfps = nfps1 = 4).  The snapshot lists
// the wall from level 3 (the bed) down to level 1, the surface node.
class NeumannCoupling : public ::testing::Test {
 protected:
  qvtest::ScratchDir dir;
  qv::FemGlobalModule* s = nullptr;
  qv::AbmStorage& abm = qv::abm_storage();

  void SetUp() override {
    s = &qvtest::small_tank(3, 2, 3.0, 1.0);
    s->dt = 0.1;
    s->neum = "Y";
    coupletest::allocate_coupling(*s);
    s->fps(4) = 1.5;
    const double hx[] = {0.7, 0.75, 0.78}, he[] = {0.2, 0.25, 0.28}, hf[] = {-0.1, 0.0, 0.2};
    for (int c = 1; c <= 3; ++c) {
      abm.oldv1(4, c) = hx[c - 1];
      abm.oldv2(4, c) = he[c - 1];
      abm.oldfps(4, c) = hf[c - 1];
    }
    coupletest::open_outer_nodes(dir, *s,
                                 "snapshot 1\n" + node_record({"10.0", "-1.0", "0.5", "0.2", "0.0"}) +
                                     node_record({"10.0", "-0.5", "0.6", "0.4", "0.1"}) +
                                     node_record({"10.25", "0.05", "0.7", "0.8", "0.3"}) + "snapshot 2\n" +
                                     node_record({"10.0", "-1.0", "0.5", "0.1", "0.0"}) +
                                     node_record({"10.0", "-0.5", "0.6", "0.2", "0.1"}) +
                                     node_record({"10.5", "0.06", "0.7", "0.9", "0.3"}));
  }
  void TearDown() override { qv::reset_model_state(); }
};

TEST_F(NeumannCoupling, MovesTheSurfaceNodeByAdamsBashforth) {
  qv::extra_dirchnewm();
  EXPECT_EQ(s->boundx(3), 10.0);
  EXPECT_EQ(s->boundy(3), -1.0);
  EXPECT_EQ(s->boundphi(2), 0.6);
  EXPECT_EQ(s->boundx(1), 10.25);
  EXPECT_EQ(s->v1(4), 0.8);
  EXPECT_EQ(s->v2(4), 0.3);
  // 10.25 + dt/24 (55*0.8 - 59*0.78 + 37*0.75 - 9*0.7), 0.05 + dt/24 (55*0.3 - 59*0.28 + 37*0.25 - 9*0.2)
  EXPECT_NEAR(s->x(4), 10.25 + 0.1 / 24.0 * 19.43, tol);
  EXPECT_NEAR(s->eta(4), 0.05 + 0.1 / 24.0 * 7.43, tol);
  EXPECT_NEAR(abm.curps(4), 0.7 + 0.64 + 0.09, tol);
  EXPECT_NEAR(s->fps(4), 1.5 + 0.1 / 24.0 * 67.75, tol);  // 55*1.43 - 59*0.2 + 0 - 9*(-0.1)
  EXPECT_EQ(s->ptem(4), 0.7);
  for (int j = 1; j <= 3; ++j) EXPECT_EQ(s->x(j), j - 1.0);
}

// Segment k runs from level k to k+1; its normal velocity is the mean of
// their u, and its rate the change since the previous step over dt.
TEST_F(NeumannCoupling, SegmentVelocitiesAndTheirRates) {
  qv::extra_dirchnewm();
  EXPECT_NEAR(s->fnr(1), 0.6, tol);   // (0.8 + 0.4)/2
  EXPECT_NEAR(s->fnr(2), 0.3, tol);   // (0.4 + 0.2)/2
  EXPECT_NEAR(s->fntr(1), 6.0, 1e-12);  // from the settings reader's 0
  EXPECT_NEAR(s->fntr(2), 3.0, 1e-12);
  qv::extra_dirchnewm();
  EXPECT_EQ(qv::result_files().outer_nodes.record(), 8);
  EXPECT_NEAR(s->fnr(1), 0.55, tol);  // (0.9 + 0.2)/2
  EXPECT_NEAR(s->fnr(2), 0.15, tol);  // (0.2 + 0.1)/2
  EXPECT_NEAR(s->fntr(1), -0.5, 1e-12);
  EXPECT_NEAR(s->fntr(2), -1.5, 1e-12);
}

// Both switches on: the Dirichlet variant reads its snapshot first, then the
// Neumann variant the next one, whose wall data it leaves.
TEST(ExtraDirchnewm, BothVariantsReadASnapshotEachDirichletFirst) {
  qvtest::ScratchDir dir;
  qv::FemGlobalModule& s = qvtest::small_tank(2, 1, 2.0, 1.0);
  s.ti = 0.0;
  s.fnz = 2;
  s.neum = "Y";
  coupletest::allocate_coupling(s);
  coupletest::append_wall_nodes(s);
  coupletest::open_outer_nodes(dir, s,
                               "dirichlet\n" + node_record({"0.5", "-1.0", "0", "0", "0"}) +
                                   node_record({"0.5", "0.2", "0", "0", "0"}) + "neumann\n" +
                                   node_record({"3.0", "-1.0", "0", "0.4", "0"}) +
                                   node_record({"3.0", "0.1", "0", "0.6", "0"}));
  qv::extra_dirchnewm();
  EXPECT_EQ(qv::result_files().outer_nodes.record(), 6);
  EXPECT_EQ(s.ywp1, 0.2);        // the Dirichlet variant's outer surface
  EXPECT_EQ(s.boundy(1), 0.1);   // the Neumann snapshot's last record
  EXPECT_EQ(s.boundx(2), 3.0);   // its first record, not 0.5 + 9.5
  EXPECT_NEAR(s.fnr(1), 0.5, tol);
  qv::reset_model_state();
}

TEST(ExtraDirchnewm, FaultsAreFatalAndNameTheCause) {
  const std::string good = "header\n" + node_record({"0.5", "-1.0", "2.0", "0.1", "0.0"}) +
                           node_record({"0.5", "-0.6", "3.0", "0.3", "0.2"}) +
                           node_record({"0.5", "0.1", "5.0", "0.7", "0.5"});
  struct Case {
    const char* name;
    const char* variant;  // "D" Dirichlet, "N" Neumann
    std::function<void(qv::FemGlobalModule&)> change;
    std::string file;     // empty: the node file is not opened
    std::vector<std::string> said;
  };
  const auto none = [](qv::FemGlobalModule&) {};
  const Case cases[] = {
      {"node file not open", "D", none, "", {"outer-model node file (unit 7) is not open"}},
      {"no Adams-Bashforth history", "D", [](qv::FemGlobalModule& s) { s.tmeth = "RK4"; }, good,
       {"abm_storage", "tmeth \"ABM\"", "\"RK4\""}},
      {"Neumann without the history", "N", [](qv::FemGlobalModule& s) { s.tmeth = "RK2"; }, good,
       {"abm_storage", "\"RK2\""}},
      {"no records per snapshot", "D", [](qv::FemGlobalModule& s) { s.fnz = 0; }, good, {"fnz = 0", "nz+1 = 3"}},
      {"more records than wall nodes", "D", [](qv::FemGlobalModule& s) { s.fnz = 4; }, good, {"fnz = 4"}},
      {"the ordinary Dirichlet lists", "D",
       [](qv::FemGlobalModule& s) {
         s.nfps = s.nfps1 = s.nx + 1;
       },
       good, {"nfps = nx+nz+1 = 5", "nfps = 3 and nfps1 = 3"}},
      {"an interior wall node below the first record", "D", none,
       "header\n" + node_record({"0.5", "-0.2", "2.0", "0.1", "0.0"}) +
           node_record({"0.5", "0.0", "3.0", "0.3", "0.2"}) + node_record({"0.5", "0.1", "5.0", "0.7", "0.5"}),
       {"wall node 2 at ordinate -0.", "outside the ordinates -0.2 to 0.1", "records 2 to 4 of \"outer.dat\""}},
      {"the outer surface on the bed", "D", none,
       "header\n" + node_record({"0.5", "-1.0", "2.0", "0.1", "0.0"}) +
           node_record({"0.5", "-1.0", "3.0", "0.3", "0.2"}) + node_record({"0.5", "-1.0", "5.0", "0.7", "0.5"}),
       {"wall node 2 at ordinate", "nan", "ordinates -1 to -1"}},
      {"the file ends within a snapshot", "D", none,
       "header\n" + node_record({"0.5", "-1.0", "2.0", "0.1", "0.0"}),
       {"end of file \"outer.dat\" reading record 3"}},
      {"a malformed record", "D", none,
       "header\n" + node_record({"0.5", "-1.0", "2.0", "0.1", "0.0"}) +
           node_record({"0.5", "-0.6x", "3.0", "0.3", "0.2"}),
       {"bad value", "record 3 of \"outer.dat\""}},
      {"Neumann: the file ends", "N", none, "header\n", {"end of file \"outer.dat\" reading record 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ScratchDir dir;
    qv::FemGlobalModule& s = qvtest::small_tank(2, 2, 2.0, 1.0);
    s.ti = 2.0;
    s.fnz = 3;
    coupletest::allocate_coupling(s);
    if (c.variant[0] == 'D') coupletest::append_wall_nodes(s); else s.neum = "Y";
    c.change(s);
    if (!c.file.empty()) coupletest::open_outer_nodes(dir, s, c.file);
    const std::string msg = fatal_message([] { qv::extra_dirchnewm(); });
    ASSERT_FALSE(msg.empty());
    for (const std::string& part : c.said) EXPECT_NE(msg.find(part), std::string::npos) << msg;
    qv::reset_model_state();
  }
}

}  // namespace
