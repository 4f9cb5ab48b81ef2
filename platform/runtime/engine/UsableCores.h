// SPDX-License-Identifier: MIT
#pragma once
// How many cores the process may really use: a container, a cgroup's CPU quota or `taskset`
// give it fewer than the machine has, and parts beyond them only wait their turn.
#include <cstddef>
#include <string_view>

// The cores of an affinity of affinityCores CPUs (0: not known, taken as one) under a cgroup v2
// "cpu.max" text ("max 100000", or a quota and a period in microseconds; empty where there is
// none): the quota's cores rounded up, at least one; a text that says no limit, or that cannot
// be read as one, leaves the affinity's count.
std::size_t UsableCores(std::size_t affinityCores, std::string_view cpuMax);

// This process's: the CPUs that sched_getaffinity gives it, under the quota of its own cgroup
// and of each one above it (the tightest holds).
std::size_t ProcessUsableCores();
