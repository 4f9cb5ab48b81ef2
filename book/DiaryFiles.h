// SPDX-License-Identifier: MIT
#pragma once
// The diary's three files together, for what a start does before it reads any of them.
#include <array>
#include <exception>
#include <vector>

inline constexpr std::array<const char*, 3> kDiaryFiles = {"Calendario.ddt", "Tarvel.ddt",
                                                           "Tarvel.ini"};

// Mends what a run that was killed left of a file: gives it back its old content when an
// in-place write of it was cut off, and removes the temporary files of its unfinished writes.
// Only while this process holds the diary's folder. Throws EInOutError when the file cannot be
// restored (its copy then stays for the next start).
void RepairFile(const char* nombre);
// RepairFile of each of the three files in turn, also after one failed: the errors, in order.
std::vector<std::exception_ptr> RepairDiaryFiles();
