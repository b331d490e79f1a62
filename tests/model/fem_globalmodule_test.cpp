// reset_model_state: back to the state before the settings reader, with the
// build's platform and the regridding's record cleared.
#include "model/fem_globalmodule.hpp"

#include <gtest/gtest.h>

#include <string>

#include "model/regrid_storage.hpp"

namespace {

TEST(ResetModelState, EverythingBackToTheStart) {
  qv::FemGlobalModule& fem = qv::fem_globalmodule();
  fem.nx = 4;
  fem.h = 1.5;
  fem.meth = "LAN";
  fem.x.allocate(5);
  fem.bedcase = qv::BedCase::to_wall;
  fem.platform = qv::build_platform == qv::Platform::linux_records ? qv::Platform::macos_records
                                                                    : qv::Platform::linux_records;
  qv::abm_storage().prev = 3;
  qv::abm_storage().ips.allocate(5);
  qv::RegridStorage& regrid = qv::regrid_storage();
  regrid.z1(2, 7) = 1.5F;
  regrid.phi1(2500) = -2.0F;
  regrid.nfs(2) = 9.0;
  regrid.iparm1(4) = 6;
  regrid.rparm1(1) = 5e-6;

  qv::reset_model_state();
  EXPECT_EQ(fem.nx, 0);
  EXPECT_EQ(fem.h, 0.0);
  EXPECT_EQ(fem.meth.view(), std::string(4, '\0'));  // zero bytes, which equal no blank-filled name
  EXPECT_FALSE(fem.meth == "");
  EXPECT_FALSE(fem.x.allocated());
  EXPECT_EQ(fem.bedcase, qv::BedCase::undecided);
  EXPECT_EQ(fem.platform, qv::build_platform);
#if defined(__APPLE__)
  EXPECT_EQ(qv::build_platform, qv::Platform::macos_records);
#else
  EXPECT_EQ(qv::build_platform, qv::Platform::linux_records);
#endif
  EXPECT_EQ(qv::abm_storage().prev, 0);
  EXPECT_FALSE(qv::abm_storage().ips.allocated());
  // The regridding's record keeps its fixed capacity, all zero.
  ASSERT_EQ(regrid.phi1.size(), qv::RegridStorage::capacity);
  EXPECT_EQ(regrid.z1(2, 7), 0.0F);
  EXPECT_EQ(regrid.phi1(2500), 0.0F);
  EXPECT_EQ(regrid.nfs(2), 0.0);
  EXPECT_EQ(regrid.iparm1(4), 0);
  EXPECT_EQ(regrid.rparm1(1), 0.0);
}

}  // namespace
