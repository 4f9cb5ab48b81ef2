// SPDX-License-Identifier: MIT
#pragma once
// Gives any control a font of the window design.
#include "platform/controls/TFont.h"

class TControl;

void SetControlFont(TControl& control, const TFont& font);
