// SPDX-License-Identifier: MIT
#pragma once
// Code page 1252, the single-byte text of the data files, and the screen's Unicode. The five
// bytes 1252 leaves undefined map to the C1 controls of the same number, so every byte
// round-trips.
#include <QString>
#include <string>
#include <string_view>

QString FromCp1252(std::string_view bytes);
// Characters 1252 cannot hold become '?'.
std::string ToCp1252(const QString& text);
// True when every character of text has a 1252 byte.
bool FitsCp1252(const QString& text);
bool FitsCp1252(char32_t c);

// A UTF-8 text (a source literal such as "Añadir cita") as 1252 bytes.
std::string Ansi(std::string_view utf8);
