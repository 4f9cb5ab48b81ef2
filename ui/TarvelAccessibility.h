// SPDX-License-Identifier: MIT
#pragma once
// What assistive tools call the main window's controls where their own text does not say it.
class TfrmTarvel;

void NameControls(TfrmTarvel& w);
