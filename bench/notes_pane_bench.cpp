// SPDX-License-Identifier: MIT
// The notes pane with lines that have no blank: how long the pane takes to show such a line
// (text set, window shown, first paint), to take a pasted one, and to paint one scroll step
// further down. Runs on the offscreen platform; use a Release build.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <clocale>
#include <cstdlib>
#include <string>

#include "platform/controls/Look.h"
#include "platform/controls/PlatformSession.h"
#include "platform/controls/TForm.h"
#include "platform/controls/TMemo.h"

namespace {

// The pane as the main window places it.
struct Pane {
  Pane() {
    memo.SetBounds(0, 0, 227, 159);
    form.SetClientSize(227, 159);
  }
  QPlainTextEdit* Edit() { return static_cast<QPlainTextEdit*>(memo.Widget()); }
  void Paint() {
    QApplication::processEvents();
    benchmark::DoNotOptimize(memo.Widget()->grab());
  }

  TForm form;
  TMemo memo{form};
};

void BM_ShowALineWithoutBlanks(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    Pane pane;
    pane.memo.SetText(text);
    pane.form.Show();
    pane.Paint();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ShowALineWithoutBlanks)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Arg(20 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

void BM_PasteALineWithoutBlanks(benchmark::State& state) {
  QApplication::clipboard()->setText(QString(static_cast<qsizetype>(state.range(0)), u'x'));
  for (auto _ : state) {
    state.PauseTiming();
    Pane pane;
    pane.memo.SetText("Notas\r\n");
    pane.form.Show();
    pane.Paint();
    state.ResumeTiming();
    pane.Edit()->paste();
    pane.Paint();
  }
}
BENCHMARK(BM_PasteALineWithoutBlanks)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly();

// One step is a tenth of the scroll range, and each is painted.
void BM_ScrollALineWithoutBlanks(benchmark::State& state) {
  Pane pane;
  pane.memo.SetText(std::string(static_cast<std::size_t>(state.range(0)), 'x'));
  pane.form.Show();
  pane.Paint();
  QScrollBar* bar = pane.Edit()->verticalScrollBar();
  int step = 0;
  for (auto _ : state) {
    bar->setValue(bar->maximum() / 10 * (++step % 10));
    pane.Paint();
  }
}
BENCHMARK(BM_ScrollALineWithoutBlanks)->Arg(20 << 20)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  std::setlocale(LC_ALL, "C.UTF-8");
  QApplication app(argc, argv);
  InitResources();
  InstallLook();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
