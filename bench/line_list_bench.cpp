// SPDX-License-Identifier: MIT
// Bulk loads of the line lists beside the floor: the same lines read into a vector of strings and
// sorted with std::sort. Run a Release build; the counters give the memory of a whole load.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/runtime/Collation.h"
#include "platform/runtime/LineOrder.h"
#include "platform/runtime/TStrings.h"

namespace {

// Lines keyed by a day text of ten bytes, as the appointments are.
constexpr LineOrder kDayOrder{10};

// Appointments of ten years, a few hundred a day, as a big diary file holds them; accented
// descriptions ("número", "descripción") take the collator's own way.
const std::vector<std::string>& Lines(int count, bool sorted, bool accented) {
  static std::map<std::tuple<int, bool, bool>, std::vector<std::string>> made;
  auto& lines = made[{count, sorted, accented}];
  if (!lines.empty()) return lines;
  std::mt19937 random(2031);
  for (int i = 0; i < count; ++i) {
    char line[96];
    std::snprintf(line, sizeof line,
                  accented ? "%04d-%02d-%02d;Cita n\xFAmero %06d con una descripci\xF3n corriente"
                           : "%04d-%02d-%02d;Cita numero %06d con una descripcion corriente",
                  2027 + static_cast<int>(random() % 10), 1 + static_cast<int>(random() % 12),
                  1 + static_cast<int>(random() % 28), static_cast<int>(random() % 1000000));
    lines.emplace_back(line);
  }
  if (sorted) {
    TStrings list(kDayOrder);
    list.BeginUpdate();
    for (const auto& line : lines) list.Add(line);
    list.EndUpdate();
    for (int i = 0; i < count; ++i) lines[static_cast<std::size_t>(i)] = list[i];
  }
  return lines;
}

std::size_t FileBytes(const std::vector<std::string>& lines) {
  std::size_t bytes = 0;
  for (const auto& line : lines) bytes += line.size() + 2;
  return bytes;
}

void Floor(benchmark::State& state) {
  const auto& lines =
      Lines(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0);
  for (auto _ : state) {
    std::vector<std::string> copy;
    for (const auto& line : lines) copy.emplace_back(line);
    std::sort(copy.begin(), copy.end());
    benchmark::DoNotOptimize(copy.data());
  }
}

void SortedListLoad(benchmark::State& state) {
  const auto& lines =
      Lines(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0);
  for (auto _ : state) {
    TStrings list(kDayOrder);
    list.BeginUpdate();
    for (const auto& line : lines) list.Add(line);
    list.EndUpdate();
    benchmark::DoNotOptimize(list.Count());
  }
}

long PeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmHWM:") {
      status >> value;
      return value;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

// The four lists of a load: two hidden sorted lists of stored lines, two shown lists of display
// lines. Reports the peak memory above the start as a multiple of the file size.
void FourListsPeak(benchmark::State& state) {
  const auto& lines =
      Lines(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0);
  double ratio = 0;
  for (auto _ : state) {
    ResetPeak();
    const long start = PeakKiB();
    {
      TStrings upcoming(kDayOrder), past(kDayOrder), shownUpcoming, shownPast;
      upcoming.BeginUpdate();
      past.BeginUpdate();
      for (const auto& line : lines) (line.compare(0, 4, "2029") < 0 ? past : upcoming).Add(line);
      upcoming.EndUpdate();
      past.EndUpdate();
      std::string display;
      for (auto [from, to] : {std::pair{&upcoming, &shownUpcoming}, std::pair{&past, &shownPast}}) {
        to->Reserve(from->Count(), from->ByteCount());  // display lines are never longer
        to->BeginUpdate();
        for (int i = 0; i < from->Count(); ++i) {
          const std::string_view stored = from->Get(i);
          display.assign(stored.substr(8, 2)).append("/").append(stored.substr(5, 2));
          display.append("/").append(stored.substr(0, 4)).append(" ").append(stored.substr(11));
          to->Add(display);
        }
        to->EndUpdate();
      }
      benchmark::DoNotOptimize(shownPast.Count());
      ratio =
          static_cast<double>(PeakKiB() - start) * 1024.0 / static_cast<double>(FileBytes(lines));
    }
  }
  state.counters["peak_per_file_byte"] = ratio;
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int sorted : {0, 1}) {
    for (int count : {10000, 100000, 1000000}) b->Args({count, sorted, 0});
    b->Args({1000000, sorted, 1});
  }
  b->ArgNames({"lines", "sorted", "accented"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(Floor)->Apply(Sizes);
BENCHMARK(SortedListLoad)->Apply(Sizes);
BENCHMARK(FourListsPeak)
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The collator of the locale the program is made for, whatever the machine's.
  SetCollationLocale("es_ES");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
