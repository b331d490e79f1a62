// sort_pick1: small cases by hand, stability on signed zeros, and random
// data against a stable library sort.
#include "fieldsolver/sort_pick1.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "runtime/fatal.hpp"

namespace {

using Vec = std::vector<double>;

// Copies the 0-based vector into a 1-based array, so v[0] lands in a(1). The array gets exactly
// v's length, which lets a test choose how much room sort_pick1 finds.
rt::Array1<double> array(const Vec& v) {
  rt::Array1<double> a(static_cast<int>(v.size()));
  for (int i = 1; i <= a.size(); ++i) a(i) = v[i - 1];
  return a;
}
Vec vec(const rt::Array1<double>& a) { return Vec(a.data(), a.data() + a.size()); }

TEST(SortPick1, SortsTheFirstNAndCopiesThem) {
  struct Case {
    int n;
    Vec q, sorted, p;  // p starts as all 9
  };
  // Elements past n must stay as they were in both arrays: with n = 2, {5, 4, 3} becomes {4, 5, 3}
  // in q, while p(3) is still 9. An n of zero or below changes neither array.
  const Case cases[] = {
      {3, {3, 1, 2}, {1, 2, 3}, {1, 2, 3}},
      {4, {4, 3, 2, 1}, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {4, {2, 1, 2, 1}, {1, 1, 2, 2}, {1, 1, 2, 2}},
      {2, {5, 4, 3}, {4, 5, 3}, {4, 5, 9}},  // only the first n
      {1, {5, 4}, {5, 4}, {5, 9}},           // n = 1 only copies
      {0, {5, 4}, {5, 4}, {9, 9}},
      {-1, {5, 4}, {5, 4}, {9, 9}},
  };
  for (const Case& c : cases) {
    rt::Array1<double> q = array(c.q), p = array(Vec(c.q.size(), 9.0));
    qv::sort_pick1(c.n, q, p);
    EXPECT_EQ(vec(q), c.sorted) << c.n;
    EXPECT_EQ(vec(p), c.p) << c.n;
  }
}

TEST(SortPick1, EqualValuesKeepTheirOrder) {
  rt::Array1<double> q = array({0.0, -0.0, -1.0, -0.0}), p(4);
  qv::sort_pick1(4, q, p);
  // 0.0 and -0.0 compare equal, so this check cannot tell them apart. The sign bits below show
  // that +0 still precedes the two negative zeros once -1 has moved to the front.
  EXPECT_EQ(vec(q), (Vec{-1.0, 0.0, 0.0, 0.0}));
  EXPECT_FALSE(std::signbit(q(2)));
  EXPECT_TRUE(std::signbit(q(3)));
  EXPECT_TRUE(std::signbit(q(4)));
  EXPECT_TRUE(std::signbit(p(3)));
}

TEST(SortPick1, RandomDataAsAStableSort) {
  std::mt19937 gen(8);
  std::uniform_int_distribution<int> u(-20, 20);
  Vec v(200);
  // Quarters from -5 to 5 allow only 41 distinct values, so 200 draws must contain duplicates.
  for (double& e : v) e = u(gen) / 4.0;
  rt::Array1<double> q = array(v), p(200);
  qv::sort_pick1(200, q, p);
  std::stable_sort(v.begin(), v.end());
  EXPECT_EQ(vec(q), v);
  EXPECT_EQ(vec(p), v);
}

TEST(SortPick1, ShortArraysAreFatal) {
  rt::Array1<double> q(3), p(2);
  EXPECT_THROW(qv::sort_pick1(3, q, p), rt::Fatal);
}

}  // namespace
