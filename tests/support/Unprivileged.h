// SPDX-License-Identifier: MIT
#pragma once
// Permission cases must meet real permissions, and root ignores them. Put
// TARVEL_RUN_UNPRIVILEGED() first in such a test: run as root, it runs this same test again in a
// process started through setpriv as an unprivileged user and checks that it passed; run as that
// user (or by a user who is not root) it just goes on.
#include <gtest/gtest.h>

#include <string>

// True when the caller should return: the test ran in the unprivileged child.
bool RanInUnprivilegedChild();

// A program that unprivileged cases run (the real executable, a helper of the tests'), which stays
// in the owner-only build folder: registered before the first such case, it is copied beside the
// suite's copy. Returns true, for use in a namespace-scope initialiser.
bool RegisterUnprivilegedHelper(const std::string& path);
// Where this process may run a registered helper: its copy in the unprivileged child, the path
// itself everywhere else.
std::string RunnablePath(const std::string& path);

#define TARVEL_RUN_UNPRIVILEGED()         \
  do {                                    \
    if (RanInUnprivilegedChild()) return; \
  } while (0)
