// SPDX-License-Identifier: MIT
// The write of "Calendario.ddt" when another program changed it (1,000 of its lines: 500 taken
// out, 500 new ones put in at random places), beside the write of the same list when the file is
// as the diary left it, and beside that write without the check (the write as it was before files
// were merged). Files live on tmpfs so the disk does not blur the figures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "book/AppointmentOrder.h"
#include "book/AppointmentStore.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/TStrings.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 1000000;
constexpr int kChanges = 1000;

fs::path BenchDirectory() {
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  static const fs::path dir = base / ("tarvel-merge-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

std::string Line(std::mt19937& random) {
  std::uniform_int_distribution<int> year(2027, 2040), month(1, 12), day(1, 28), number(0, 999999);
  char buffer[128];
  std::snprintf(buffer, sizeof buffer,
                "%04d-%02d-%02d;Cita numero %06d con una descripcion corriente", year(random),
                month(random), day(random), number(random));
  return buffer;
}

void WriteLines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file, std::ios::binary);
  for (const auto& line : lines) out << line << "\r\n";
}

// The file as the diary wrote it (in order), and as another program left it.
struct Files {
  Files() {
    std::mt19937 random(kLines);
    std::vector<std::string> lines;
    for (int i = 0; i < kLines; ++i) lines.push_back(Line(random));
    std::sort(lines.begin(), lines.end());
    WriteLines(BenchDirectory() / "written", lines);
    for (int i = 0; i < kChanges / 2; ++i) lines.erase(lines.begin() + random() % lines.size());
    for (int i = 0; i < kChanges / 2; ++i)
      lines.insert(lines.begin() + random() % lines.size(), Line(random));
    WriteLines(BenchDirectory() / "changed", lines);
  }
};

const Files& TheFiles() {
  static const Files files;
  return files;
}

// The lists and file state the window would hold, loaded from the written file.
struct Diary {
  Diary() {
    TheFiles();
    fs::current_path(BenchDirectory());
    SetClockForTesting(EncodeDate(2026, 12, 1) + 0.5);
    Reload();
  }
  ~Diary() { SetClockForTesting(std::nullopt); }
  void Reload() {
    fs::copy_file("written", kAppointmentsFile, fs::copy_options::overwrite_existing);
    CargarCitas(Listas(), kept, base);
  }
  // What an editor does: a new file renamed over the old one.
  void ChangeOutside() {
    fs::copy_file("changed", "outside", fs::copy_options::overwrite_existing);
    const timespec times[2] = {{978307200 + ++changes, 0}, {978307200 + changes, 0}};
    utimensat(AT_FDCWD, "outside", times, 0);
    fs::rename("outside", kAppointmentsFile);
  }
  AppointmentLists Listas() { return {upcoming, past, shownUpcoming, shownPast}; }

  TStrings upcoming{kAppointmentOrder}, past{kAppointmentOrder}, shownUpcoming, shownPast;
  KeptPart kept;
  AppointmentsBase base;
  long changes = 0;
};

void BM_WriteUnchangedFile(benchmark::State& state) {
  Diary diary;
  for (auto _ : state) GuardarCitas(diary.Listas(), diary.kept, diary.base);
}

void BM_WriteWithoutCheck(benchmark::State& state) {
  Diary diary;
  for (auto _ : state) GuardarCitas(diary.upcoming, diary.kept);
}

void BM_MergeChangedFile(benchmark::State& state) {
  Diary diary;
  for (auto _ : state) {
    state.PauseTiming();
    diary.Reload();
    diary.ChangeOutside();
    state.ResumeTiming();
    if (!GuardarCitas(diary.Listas(), diary.kept, diary.base)) state.SkipWithError("no merge");
  }
  state.counters["lines"] = diary.upcoming.Count();
}

BENCHMARK(BM_WriteWithoutCheck)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteUnchangedFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeChangedFile)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::current_path("/", ec);
  fs::remove_all(BenchDirectory(), ec);
  return 0;
}
