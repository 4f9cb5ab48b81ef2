// SPDX-License-Identifier: MIT
#pragma once
// The order in which Tab moves the keyboard focus through a window's controls.
#include <initializer_list>

class TControl;

void SetTabOrder(std::initializer_list<TControl*> controls);
