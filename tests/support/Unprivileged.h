// SPDX-License-Identifier: MIT
#pragma once
// Permission cases must meet real permissions, and root ignores them. Put
// TARVEL_RUN_UNPRIVILEGED() first in such a test: run as root, it runs this same test again in a
// process started through setpriv as an unprivileged user and checks that it passed; run as that
// user (or by a user who is not root) it just goes on.
#include <gtest/gtest.h>

// True when the caller should return: the test ran in the unprivileged child.
bool RanInUnprivilegedChild();

#define TARVEL_RUN_UNPRIVILEGED()         \
  do {                                    \
    if (RanInUnprivilegedChild()) return; \
  } while (0)
