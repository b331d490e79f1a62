// interpolate_on_surface: the bracket, the linear value, and the clamp at the
// ends of the surface.
#include "fieldsolver/interpolate_on_surface.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(InterpolateOnSurface, ClampsAtTheSurfaceEnds) {
  const std::vector<double> x{0.5, 1.0, 2.0, 4.0};
  const std::vector<double> f{1.0, 2.0, 4.0, 8.0};
  struct Case { double xg, want; };
  const Case cases[] = {{0.5, 1.0}, {0.0, 1.0}, {-1e300, 1.0}, {0.75, 1.5}, {3.0, 6.0},
                        {4.0, 8.0}, {5.0, 8.0}, {std::nan(""), 8.0}, {1.0, 2.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(qv::interpolate_on_surface(x, f, c.xg), c.want) << c.xg;
}

TEST(InterpolateOnSurface, OneBracketServesSeveralFields) {
  const std::vector<double> x{0.0, 1.0, 3.0};
  const std::vector<double> f{0.0, 2.0, 6.0}, g{1.0, 1.0, -3.0};
  const qv::SurfacePoint p = qv::locate_on_surface(x, 2.0);
  EXPECT_EQ(p.g, 3);
  EXPECT_DOUBLE_EQ(qv::surface_value(x, f, p), 4.0);
  EXPECT_DOUBLE_EQ(qv::surface_value(x, g, p), -1.0);
  // An empty surface reads nothing and gives 0.
  EXPECT_EQ(qv::interpolate_on_surface({}, {}, 1.0), 0.0);
}

}  // namespace
