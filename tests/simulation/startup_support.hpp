// A settings file for the start-up tests, record by record, with small
// defaults: a one-cell tank, regular wave, no steps.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

struct Settings {
  std::string start = "1";
  std::string depths = "1.0 1.0";
  std::string length = "2.0";
  std::string signal = "2";
  std::string rec10 = "0.25 0.5";  // def, amp (time series: wp)
  std::string rec11 = "2.5";       // omg (time series: ifile)
  std::string ncycle = "0";
  std::string dt = "0.5";
  std::string rec14 = "0.0 1.0 10";
  std::string smiter = "5";
  std::string method = "2";
  std::string lbeach = "-1.0";
  std::string nx = "1";
  std::string nz = "1";
  std::string alpha = "1.0";
  std::string gauges = "0.0 0.5 1.0 1.5 0.25 0.75";
  std::string tmeth = "RK4";
  std::string name = "tiny";
  std::string sections = "0.5 1.5 2 3";
  std::vector<std::string> press = {"1.0 -0.5"};
  std::string slopes;  // written only when not empty
  std::string probes = "3 0.25 0.5";

  std::string text() const {
    std::string t = "test tank\n\n\nheader line four\n-----\n";
    for (const std::string* r : {&start, &depths, &length, &signal, &rec10, &rec11, &ncycle, &dt, &rec14, &smiter,
                                 &method, &lbeach, &nx, &nz, &alpha, &gauges, &tmeth, &name, &sections})
      t += *r + "\n";
    t += std::to_string(press.size()) + "\n";
    for (const std::string& p : press) t += p + "\n";
    if (!slopes.empty()) t += slopes + "\n";
    t += probes + "\n";
    return t;
  }
  // Switches to a time series read from the named file.
  Settings& series(const std::string& file, const std::string& period = "1.5") {
    signal = "1";
    rec10 = period;
    rec11 = file;
    return *this;
  }
};

}  // namespace qvtest
