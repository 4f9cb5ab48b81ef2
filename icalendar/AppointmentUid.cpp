// SPDX-License-Identifier: MIT
#include <QCryptographicHash>
#include <string>
#include <unordered_map>

#include "icalendar/DiaryCalendar.h"

namespace {
// Fixed for good: a UID that changed would make every calendar that took an export see each
// appointment removed and added again.
constexpr std::string_view kUidDomain = "@mitarvel.example.org";
}  // namespace

std::string AppointmentUid(std::string_view storedLine, std::size_t occurrence) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(QByteArrayView(storedLine.data(), static_cast<qsizetype>(storedLine.size())));
  // A separator no line can hold, so "line" + "1" and "line1" + "" differ.
  std::string number = "\n";
  number += std::to_string(occurrence);
  hash.addData(QByteArrayView(number.data(), static_cast<qsizetype>(number.size())));
  const QByteArray hex = hash.result().left(16).toHex();
  return std::string(hex.constData(), static_cast<std::size_t>(hex.size())) +
         std::string(kUidDomain);
}

std::vector<std::size_t> OccurrencesOfLines(const std::vector<std::string_view>& storedLines) {
  std::vector<std::size_t> occurrences;
  occurrences.reserve(storedLines.size());
  std::unordered_map<std::string_view, std::size_t> seen;
  seen.reserve(storedLines.size());
  for (std::string_view line : storedLines) occurrences.push_back(seen[line]++);
  return occurrences;
}
