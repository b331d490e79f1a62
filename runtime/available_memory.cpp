// available_memory: memory available now, address-space limit, control group.
#include "runtime/available_memory.hpp"

#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>

namespace rt {

namespace {

// The number a limit file holds; nothing for "max" (no limit) or a file that
// cannot be read.
std::optional<std::uint64_t> read_limit(const std::string& path) {
  std::ifstream in(path);
  if (!in) return std::nullopt;
  std::string text;
  in >> text;
  std::uint64_t v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  // from_chars stops at the first character that is no digit, so the number must reach the end of
  // the word: "max" fails at once, "12k" leaves the k, and a value beyond 64 bits sets an error
  // code.
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

// An empty least means no limit so far, so the first value found fills it; an empty v changes
// nothing.
void keep_least(std::optional<std::uint64_t>& least, const std::optional<std::uint64_t> v) {
  if (v && (!least || *v < *least)) least = v;
}

// The least limit in file `name` of the group at `path` (below `base`) and
// of every group above it.
void walk_up(const std::string& base, std::string path, const char* name, std::optional<std::uint64_t>& least) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  // For "/a/b" this reads the file in /a/b, in /a and last in base itself, where the path is
  // empty.
  for (;;) {
    keep_least(least, read_limit(base + path + "/" + name));
    if (path.empty()) return;
    const std::size_t cut = path.rfind('/');
    // The slash goes with the name after it, so "/a" becomes the empty path that ends the loop; a
    // path without a slash is emptied at once.
    path.erase(cut == std::string::npos ? 0 : cut);
  }
}

// Compares whole names between commas: "cpu,memory" matches, a longer name that merely contains
// "memory" does not.
bool has_memory_controller(std::string_view controllers) {
  while (!controllers.empty()) {
    const std::size_t comma = controllers.find(',');
    if (controllers.substr(0, comma) == "memory") return true;
    if (comma == std::string_view::npos) break;
    controllers.remove_prefix(comma + 1);
  }
  return false;
}

// A file that cannot be opened gives an empty text, which cgroup_memory_limit reads as membership
// of the root groups.
std::string read_text(const char* path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::optional<std::uint64_t> meminfo_available(std::string_view meminfo) {
  constexpr std::string_view key = "MemAvailable:";
  while (!meminfo.empty()) {
    const std::size_t end = meminfo.find('\n');
    std::string_view line = meminfo.substr(0, end);
    meminfo.remove_prefix(end == std::string_view::npos ? meminfo.size() : end + 1);
    if (line.substr(0, key.size()) != key) continue;
    line.remove_prefix(key.size());
    while (!line.empty() && line.front() == ' ') line.remove_prefix(1);
    std::uint64_t kb = 0;
    const auto r = std::from_chars(line.data(), line.data() + line.size(), kb);
    if (r.ec != std::errc() || r.ptr == line.data()) return std::nullopt;
    std::string_view unit(r.ptr, static_cast<std::size_t>(line.data() + line.size() - r.ptr));
    while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
    while (!unit.empty() && unit.back() == ' ') unit.remove_suffix(1);
    if (unit != "kB") return std::nullopt;
    std::uint64_t bytes = 0;
    if (__builtin_mul_overflow(kb, std::uint64_t{1024}, &bytes)) return UINT64_MAX;
    return bytes;
  }
  return std::nullopt;
}

std::optional<std::uint64_t> cgroup_memory_limit(const std::string& root, const std::string_view self_cgroup) {
  // Without an entry for a hierarchy, the process is taken to be in its root group.
  std::string v2_path = "/", v1_path = "/";
  std::istringstream lines{std::string(self_cgroup)};
  for (std::string line; std::getline(lines, line);) {
    const std::size_t a = line.find(':');
    // Without a first colon b is npos as well, so the one test below skips every line with fewer
    // than two colons.
    const std::size_t b = a == std::string::npos ? a : line.find(':', a + 1);
    if (b == std::string::npos) continue;
    const std::string_view controllers = std::string_view(line).substr(a + 1, b - a - 1);
    const std::string path = line.substr(b + 1);
    // "0::/x" sets the v2 path and "4:cpu,memory:/y" the v1 path; other lines change neither.
    if (line.compare(0, a, "0") == 0 && controllers.empty()) v2_path = path;
    if (has_memory_controller(controllers)) v1_path = path;
  }
  std::optional<std::uint64_t> least;
  // Both walks narrow the same value, so where both hierarchies set limits the smaller one wins.
  walk_up(root, v2_path, "memory.max", least);
  walk_up(root + "/memory", v1_path, "memory.limit_in_bytes", least);
  return least;
}

MemoryLimit available_memory() {
  MemoryLimit limit{UINT64_MAX, "the physical memory"};
  // The physical memory holds what the machine has, not what it can give: a
  // run that needs less than it but more than is free would swap or be
  // killed.  It stands in where the system reports nothing better.
  if (const std::optional<std::uint64_t> now = meminfo_available(read_text("/proc/meminfo"))) {
    limit = {*now, "the memory available now (MemAvailable)"};
  } else {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    std::uint64_t physical = 0;
    if (pages > 0 && page_size > 0 &&
        !__builtin_mul_overflow(static_cast<std::uint64_t>(pages), static_cast<std::uint64_t>(page_size), &physical)) {
      limit.bytes = physical;
    }
  }
  rlimit as{};
  if (getrlimit(RLIMIT_AS, &as) == 0 && as.rlim_cur != RLIM_INFINITY && as.rlim_cur < limit.bytes) {
    limit = {static_cast<std::uint64_t>(as.rlim_cur), "the address-space limit (RLIMIT_AS)"};
  }
  const std::optional<std::uint64_t> group = cgroup_memory_limit("/sys/fs/cgroup", read_text("/proc/self/cgroup"));
  if (group && *group < limit.bytes) limit = {*group, "the control group's memory limit"};
  return limit;
}

}  // namespace rt
