// SPDX-License-Identifier: MIT
// Must not compile: the book may not use the controls.
#include "platform/controls/Look.h"
