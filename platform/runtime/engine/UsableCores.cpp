// SPDX-License-Identifier: MIT
#include "platform/runtime/engine/UsableCores.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

// A whole positive number of the text, or 0.
std::uint64_t PositiveNumber(std::string_view text) {
  std::uint64_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  return error == std::errc() && end == text.data() + text.size() ? n : 0;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t AffinityCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<std::size_t>(CPU_COUNT(&set));
  // More CPUs than a cpu_set_t holds, or no answer: the machine's count.
  return std::thread::hardware_concurrency();
}

// The process's cgroup v2 path ("/user.slice/..."), from the "0::" line of /proc/self/cgroup;
// "/" where there is none (a cgroup namespace shows its own root as "/").
std::string OwnCgroup() {
  std::ifstream in("/proc/self/cgroup");
  for (std::string line; std::getline(in, line);) {
    // A cgroup outside the namespace's view ("/../..") is not under /sys/fs/cgroup here.
    if (line.starts_with("0::/")) return line.find("/..") == 3 ? "/" : line.substr(3);
  }
  return "/";
}

}  // namespace

std::size_t UsableCores(std::size_t affinityCores, std::string_view cpuMax) {
  const std::size_t cores = std::max<std::size_t>(1, affinityCores);
  while (!cpuMax.empty() && (cpuMax.back() == '\n' || cpuMax.back() == ' '))
    cpuMax.remove_suffix(1);
  const std::size_t space = cpuMax.find(' ');
  if (space == std::string_view::npos) return cores;
  const std::uint64_t quota = PositiveNumber(cpuMax.substr(0, space));
  const std::uint64_t period = PositiveNumber(cpuMax.substr(space + 1));
  // "max", or nothing that reads as a limit.
  if (quota == 0 || period == 0) return cores;
  const std::uint64_t quotaCores =
      std::max<std::uint64_t>(1, quota / period + (quota % period != 0));
  return static_cast<std::size_t>(std::min<std::uint64_t>(cores, quotaCores));
}

std::size_t ProcessUsableCores() {
  std::size_t cores = UsableCores(AffinityCores(), "");
  // From the process's own cgroup up to the root of the hierarchy: a quota set on any of them
  // holds for it. The root has no cpu.max; a folder that cannot be read adds no limit.
  std::string group = OwnCgroup();
  for (int level = 0; level < 64; ++level) {
    cores = UsableCores(cores, FileText("/sys/fs/cgroup" + group + "/cpu.max"));
    if (group.size() <= 1) break;
    const std::size_t slash = group.rfind('/');
    group.resize(slash == 0 ? 1 : slash);
  }
  return cores;
}
