// SPDX-License-Identifier: MIT
// The save when another program changed the file since it was read: the three-way merge of what
// was read, the window's lines and the file, written, then taken into the lists.
#include <algorithm>
#include <chrono>
#include <future>
#include <vector>

#include "book/AppointmentFileScan.h"
#include "book/AppointmentMerge.h"
#include "book/AppointmentOrder.h"
#include "book/AppointmentStoreJobs.h"
#include "book/DateTexts.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/engine/Engine.h"

void SaveMergedAppointments(const AppointmentLists& listas, KeptPart& noLeido,
                            AppointmentsBase& base) {
  FileAppointments theirs;
  std::vector<std::string> nuevas;
  MergeChanges cambios;
  TStrings& futuras = listas.futuras;
  LargeNumbers ours;
  {
    // The window's lines are hashed beside the read of the file, or when they are asked for.
    // Nothing changes the list meanwhile.
    const Engine& engine = CurrentEngine();
    std::future<LargeNumbers> hashesOfOurs = engine.HashBeside(futuras.Lines(), LineHash);
    TextFile leido(kAppointmentsFile);
    // Most of the file is what was last read or written.
    engine.ReserveLarge(theirs.hashes, base.lines.size() + base.lines.size() / 8);
    engine.ReserveLarge(theirs.inicios, base.lines.size() + base.lines.size() / 8 + 1);
    ScanAppointmentFile(leido, kAppointmentsFile, theirs);
    ours = hashesOfOurs.get();
    cambios = MergeAppointmentLines(base.lines, ours, theirs.hashes);
    nuevas.reserve(cambios.added.size());
    for (const int i : cambios.added)
      nuevas.push_back(LineOfFile(leido, theirs, static_cast<std::size_t>(i)));
  }
  std::stable_sort(nuevas.begin(), nuevas.end(), [](std::string_view a, std::string_view b) {
    return kAppointmentOrder.Compare(a, b) < 0;
  });

  const std::chrono::year_month_day hoy = DateToYmd(Date());
  std::vector<std::pair<int, std::string>> aFuturas;
  std::vector<std::string> aPasadas;
  LineHashes escritas;
  CurrentEngine().ReserveLarge(escritas, ours.size() + nuevas.size());
  std::uint64_t bytesNuevos = 0;
  int indice = 0;  // in the upcoming list as it will be

  // What is written: the window's lines in runs, without those that go out, and each new line at
  // its place.
  std::vector<TextFile::LineRun> trozos;
  const auto tomarNueva = [&](std::string_view linea) {
    trozos.push_back({.lines = nullptr, .first = 0, .last = 0, .line = linea});
    escritas.push_back(LineHash(linea));
    bytesNuevos += linea.size() + 2;
    if (DayOfStoredLine(linea) < hoy) {
      aPasadas.emplace_back(linea);
    } else {
      aFuturas.emplace_back(indice++, std::string(linea));
    }
  };
  // Where each new line goes: after the equal lines already there, as an addition puts it. A
  // search per new line, not a comparison per line of the list.
  std::vector<int> lugares;
  lugares.reserve(nuevas.size());
  for (const std::string_view linea : nuevas) {
    int desde = lugares.empty() ? 0 : lugares.back();
    int hasta = futuras.Count();
    while (desde < hasta) {
      const int medio = desde + (hasta - desde) / 2;
      if (kAppointmentOrder.Compare(linea, futuras.Get(medio)) < 0)
        hasta = medio;
      else
        desde = medio + 1;
    }
    lugares.push_back(desde);
  }
  const int n = futuras.Count();
  std::size_t quitada = 0, nueva = 0;
  for (int i = 0; i < n;) {
    while (nueva < nuevas.size() && lugares[nueva] == i) tomarNueva(nuevas[nueva++]);
    if (quitada < cambios.dropped.size() && cambios.dropped[quitada] == i) {
      ++quitada;
      ++i;
      continue;
    }
    // Up to the next line that goes out or comes in.
    int fin = n;
    if (quitada < cambios.dropped.size()) fin = std::min(fin, cambios.dropped[quitada]);
    if (nueva < nuevas.size()) fin = std::min(fin, lugares[nueva]);
    trozos.push_back({.lines = &futuras, .first = i, .last = fin, .line = {}});
    escritas.insert(escritas.end(), ours.begin() + i, ours.begin() + fin);
    indice += fin - i;
    i = fin;
  }
  while (nueva < nuevas.size()) tomarNueva(nuevas[nueva++]);

  TextFile archivo(kAppointmentsFile);
  archivo.Rewrite();
  archivo.WriteLns(trozos);
  if (theirs.resto) archivo.Write(*theirs.resto);
  archivo.Close();

  if (theirs.resto && !theirs.resto->empty()) {
    // What the file holds before the kept bytes: the window's lines that stay and the new ones.
    std::uint64_t tamano = futuras.ByteCount() + bytesNuevos +
                           2 * static_cast<std::uint64_t>(n - std::ssize(cambios.dropped));
    for (const int i : cambios.dropped) tamano -= futuras.Get(i).size();
    noLeido.active = true;
    noLeido.offset = tamano;
    noLeido.bytes = std::move(theirs.resto);
    noLeido.held = true;
  } else {
    noLeido.Clear();
  }
  try {
    const bool alineadas = listas.futurasVisibles.Count() == futuras.Count();
    futuras.Splice(cambios.dropped, aFuturas);
    if (alineadas) {
      for (auto& [at, linea] : aFuturas) linea = ShownLineOf(linea);
      listas.futurasVisibles.Splice(cambios.dropped, aFuturas);
    } else {
      RebuildShownList(futuras, listas.futurasVisibles);
    }
    if (!aPasadas.empty()) {
      for (const std::string& linea : aPasadas) listas.pasadas.Add(linea);
      RebuildShownList(listas.pasadas, listas.pasadasVisibles);
    }
  } catch (...) {
    // The file holds the merge and the lists do not: the next write merges again.
    base.stamp.reset();
    throw;
  }
  base.known = true;
  base.stamp = archivo.Stamp();
  base.lines.swap(escritas);
}
