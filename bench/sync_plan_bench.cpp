// SPDX-License-Identifier: MIT
// What the sync itself adds to the server's answer: the plan for a diary of N appointments in
// step with its collection (a quiet sync), and for the same diary with 1,000 lines edited since
// the last sync. The state, the listing and the diary are built once; each run plans anew.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "caldav/DavXml.h"
#include "caldav/SyncPlan.h"

namespace {

const QUrl kCollection("http://127.0.0.1:5232/alicia/diario/");

struct InStep {
  SyncState state;
  std::map<QString, ServerEvent> server;
  std::vector<std::string> diary;
};

InStep Build(int lines) {
  InStep in;
  in.state.collectionUrl = kCollection.toString();
  for (int i = 0; i < lines; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%04d-%02d-%02d;Cita número %d", 2030 + i % 10, 1 + i % 12,
                  1 + i % 28, i);
    in.diary.emplace_back(line);
    QUrl url = kCollection;
    url.setPath(kCollection.path() + QString::number(i) + QStringLiteral(".ics"));
    const QString key = ResourceKey(url);
    const SyncedLine synced = SyncedLineOf(line);
    in.state.resources[key] = {url, "\"1\"", {synced}, {}};
    in.server[key] = {url, "\"1\"", false, {synced}, {}, {}};
  }
  return in;
}

void QuietSync(benchmark::State& state) {
  const InStep in = Build(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const SyncPlan plan =
        PlanSync({in.state, in.server, in.diary, 20300101, kCollection, {}, false});
    benchmark::DoNotOptimize(plan.None());
  }
}
BENCHMARK(QuietSync)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void ThousandEdits(benchmark::State& state) {
  InStep in = Build(static_cast<int>(state.range(0)));
  for (std::size_t i = 0; i < 1000; ++i) in.diary[i * 7] += " (cambiada)";
  for (auto _ : state) {
    const SyncPlan plan =
        PlanSync({in.state, in.server, in.diary, 20300101, kCollection, {}, false});
    if (plan.upload.size() != 1000) state.SkipWithError("not 1,000 uploads");
  }
}
BENCHMARK(ThousandEdits)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
