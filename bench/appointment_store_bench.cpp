// SPDX-License-Identifier: MIT
// How long loading and saving the appointments file takes, beside the floor of reading the same
// file into a vector of lines and sorting it; and an addition through the window beside the
// store's own write and reload. Files live on tmpfs so the disk does not blur the figures.
//
//   appointment_store_bench                      the timings
//   appointment_store_bench --peak-rss FILE      loads FILE once, prints the peak memory in KiB
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/controls/Application.h"
#include "platform/controls/InputBox.h"
#include "platform/controls/PlatformSession.h"
#include "platform/runtime/DateTime.h"
#include "platform/runtime/FormatSettings.h"
#include "ui/Tarvel.h"
#include "ui/TarvelFiles.h"

namespace fs = std::filesystem;

namespace {

fs::path BenchDirectory() {
  const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
  static const fs::path dir = base / ("tarvel-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  return dir;
}

// Lines like "2031-07-14;Cita numero 123456 con una descripcion corriente", dated from 2027 on.
std::vector<std::string> MakeLines(int count) {
  std::mt19937 random(count);
  std::uniform_int_distribution<int> year(2027, 2040), month(1, 12), day(1, 28), number(0, 999999);
  std::vector<std::string> lines;
  lines.reserve(count);
  char buffer[128];
  for (int i = 0; i < count; ++i) {
    std::snprintf(buffer, sizeof buffer,
                  "%04d-%02d-%02d;Cita numero %06d con una descripcion corriente", year(random),
                  month(random), day(random), number(random));
    lines.emplace_back(buffer);
  }
  return lines;
}

// The file for a size and order, made once per run.
const fs::path& AppointmentFile(int count, bool sorted) {
  static std::map<std::pair<int, bool>, fs::path> files;
  auto& path = files[{count, sorted}];
  if (path.empty()) {
    std::vector<std::string> lines = MakeLines(count);
    if (sorted) std::sort(lines.begin(), lines.end());
    path = BenchDirectory() / (std::to_string(count) + (sorted ? "-sorted" : "-shuffled"));
    fs::create_directories(path);
    std::ofstream out(path / kAppointmentsFile, std::ios::binary);
    for (const auto& line : lines) out << line << "\r\n";
  }
  return path;
}

// A main window working in the directory of a file; every line is upcoming.
struct Window {
  explicit Window(const fs::path& dir) {
    fs::current_path(dir);
    SetClockForTesting(EncodeDate(2026, 12, 1) + 0.5);
    window = std::make_unique<TfrmTarvel>();
    frmTarvel = window.get();
  }
  ~Window() {
    window.reset();
    SetClockForTesting(std::nullopt);
  }
  std::unique_ptr<TfrmTarvel> window;
};

void Floor(benchmark::State& state, bool sorted) {
  const fs::path file =
      AppointmentFile(static_cast<int>(state.range(0)), sorted) / kAppointmentsFile;
  for (auto _ : state) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end());
    benchmark::DoNotOptimize(lines.data());
  }
}

void Load(benchmark::State& state, bool sorted) {
  Window w(AppointmentFile(static_cast<int>(state.range(0)), sorted));
  for (auto _ : state) CargarCitas();
  state.counters["lines"] = w.window->lstCalendarioOculto.Items.Count();
}

void Save(benchmark::State& state, bool sorted) {
  Window w(AppointmentFile(static_cast<int>(state.range(0)), sorted));
  CargarCitas();
  for (auto _ : state) GuardarCitas();
}

void BM_Floor_Shuffled(benchmark::State& s) {
  Floor(s, false);
}
void BM_Floor_Sorted(benchmark::State& s) {
  Floor(s, true);
}
void BM_CargarCitas_Shuffled(benchmark::State& s) {
  Load(s, false);
}
void BM_CargarCitas_Sorted(benchmark::State& s) {
  Load(s, true);
}
void BM_GuardarCitas(benchmark::State& s) {
  Save(s, false);
}

// An addition through the window: the input dialog answered, the file written, read back, and
// both shown lists rebuilt.
void BM_Addition(benchmark::State& state) {
  Window w(AppointmentFile(static_cast<int>(state.range(0)), true));
  CargarCitas();
  SetInputBoxAnswerer([](auto&, auto&, auto&) { return std::optional<std::string>("Nueva cita"); });
  w.window->calCalendario.SetCalendarDate(EncodeDate(2030, 6, 15));
  for (auto _ : state) w.window->spdNuevoClick(nullptr);
  SetInputBoxAnswerer({});
}

// The store's own work for the same addition.
void BM_GuardarYCargar(benchmark::State& state) {
  Window w(AppointmentFile(static_cast<int>(state.range(0)), true));
  CargarCitas();
  for (auto _ : state) {
    w.window->lstCalendarioOculto.Items.Add("2030-06-15;Nueva cita");
    GuardarCitas();
    CargarCitas();
  }
}

constexpr auto kMs = benchmark::kMillisecond;
BENCHMARK(BM_Floor_Shuffled)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(kMs);
BENCHMARK(BM_CargarCitas_Shuffled)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(kMs);
BENCHMARK(BM_Floor_Sorted)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(kMs);
BENCHMARK(BM_CargarCitas_Sorted)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(kMs);
BENCHMARK(BM_GuardarCitas)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(kMs);
BENCHMARK(BM_GuardarYCargar)->Arg(100000)->Unit(kMs);
BENCHMARK(BM_Addition)->Arg(100000)->Unit(kMs);

long PeakRssKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  TPlatformSession platform(argc, argv);
  SetMessageBoxAnswerer([](auto&, auto&, unsigned) { return 1; });
  if (argc == 3 && std::strcmp(argv[1], "--peak-rss") == 0) {
    const fs::path file = fs::absolute(argv[2]);
    Window w(file.parent_path());
    CargarCitas();
    std::printf("%ld\n", PeakRssKiB());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::current_path("/", ec);
  fs::remove_all(BenchDirectory(), ec);
  return 0;
}
