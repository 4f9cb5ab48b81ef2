// SPDX-License-Identifier: MIT
#include "book/AppointmentMerge.h"

#include <algorithm>
#include <bitset>
#include <functional>

#include "platform/runtime/engine/Engine.h"

namespace {

// A line that one side has more often than the base: its hash and its index on that side.
struct Sobrante {
  std::uint64_t hash;
  int indice;
};

// Cancels equal lines that stand at about the same place in the base and on the other side; what
// is left over is each one's surplus. Only counts matter, so any pairing of equal hashes is right:
// the walk just makes the usual case (a file that changed in a few places, a list that lost a few
// lines) linear. A side that stands in another order leaves much over, which the counting sorts.
void Alinear(std::span<const std::uint64_t> base, std::span<const std::uint64_t> otro,
             std::vector<std::uint64_t>& soloBase, std::vector<Sobrante>& soloOtro) {
  constexpr std::size_t kVentana = 256;
  // Looking ahead is bounded for the whole walk, so sides that share no order stay linear too.
  std::size_t presupuesto = 4 * (base.size() + otro.size()) + 4096;
  std::size_t i = 0, j = 0;
  while (i < base.size() && j < otro.size()) {
    if (base[i] == otro[j]) {
      ++i;
      ++j;
      continue;
    }
    const std::size_t ventana = std::min(kVentana, presupuesto / 2);
    std::size_t k = 1;
    for (; k <= ventana; ++k) {
      if (i + k < base.size() && base[i + k] == otro[j]) {
        soloBase.insert(soloBase.end(), base.begin() + static_cast<std::ptrdiff_t>(i),
                        base.begin() + static_cast<std::ptrdiff_t>(i + k));
        i += k;
        break;
      }
      if (j + k < otro.size() && otro[j + k] == base[i]) {
        for (std::size_t m = j; m < j + k; ++m) soloOtro.push_back({otro[m], static_cast<int>(m)});
        j += k;
        break;
      }
    }
    presupuesto -= 2 * std::min(k, ventana);
    if (k > ventana) {
      soloBase.push_back(base[i++]);
      soloOtro.push_back({otro[j], static_cast<int>(j)});
      ++j;
    }
  }
  soloBase.insert(soloBase.end(), base.begin() + static_cast<std::ptrdiff_t>(i), base.end());
  for (; j < otro.size(); ++j) soloOtro.push_back({otro[j], static_cast<int>(j)});
}

// One side's surplus over the base, counted per line: +1 for each copy it has more, -1 for each
// copy it has less.
struct Cuenta {
  std::uint64_t hash;
  bool deTheirs;
  int signo;
  int indice;  // on that side, for a copy it has more
};

void Contar(std::span<const std::uint64_t> base, std::span<const std::uint64_t> otro, bool deTheirs,
            std::vector<Cuenta>& cuentas) {
  std::vector<std::uint64_t> soloBase;
  std::vector<Sobrante> soloOtro;
  Alinear(base, otro, soloBase, soloOtro);
  for (const std::uint64_t h : soloBase) cuentas.push_back({h, deTheirs, -1, -1});
  for (const Sobrante& s : soloOtro) cuentas.push_back({s.hash, deTheirs, +1, s.indice});
}

// How many copies the result has more (or fewer) than ours.
int CambioSobreOurs(int d, int e) {
  if (d >= 0 && e >= 0) return std::max(0, e - d);
  if (d <= 0 && e <= 0) return std::min(0, e - d);
  return e;
}

}  // namespace

std::uint64_t HashDeLinea(std::string_view linea) {
  return std::hash<std::string_view>{}(linea);
}

CambiosDeMezcla MezclarCitas(std::span<const std::uint64_t> base,
                             std::span<const std::uint64_t> ours,
                             std::span<const std::uint64_t> theirs) {
  // The two sides of a large file are counted side by side (as the engine finds it worth).
  std::vector<Cuenta> cuentas, deTheirs;
  const Engine& engine = CurrentEngine();
  const std::size_t partes = engine.MergeSides(base.size() + ours.size() + theirs.size());
  engine.RunParts(partes, [&](std::size_t parte) {
    if (parte == 0) Contar(base, ours, false, cuentas);
    if (parte == 1 || partes == 1) Contar(base, theirs, true, deTheirs);
  });
  cuentas.insert(cuentas.end(), deTheirs.begin(), deTheirs.end());
  std::sort(cuentas.begin(), cuentas.end(), [](const Cuenta& a, const Cuenta& b) {
    return a.hash != b.hash ? a.hash < b.hash : a.indice < b.indice;
  });

  CambiosDeMezcla cambios;
  // Lines of which ours loses copies: which copies is found in one pass over ours.
  std::vector<std::pair<std::uint64_t, int>> aQuitar;
  for (std::size_t primero = 0; primero < cuentas.size();) {
    std::size_t ultimo = primero;
    int d = 0, e = 0;
    for (; ultimo < cuentas.size() && cuentas[ultimo].hash == cuentas[primero].hash; ++ultimo)
      (cuentas[ultimo].deTheirs ? e : d) += cuentas[ultimo].signo;
    int cambio = CambioSobreOurs(d, e);
    if (cambio < 0) aQuitar.emplace_back(cuentas[primero].hash, -cambio);
    // A gain is always one that theirs has over the base, so its surplus holds enough copies.
    for (std::size_t k = primero; k < ultimo && cambio > 0; ++k) {
      if (cuentas[k].deTheirs && cuentas[k].signo > 0) {
        cambios.anadidas.push_back(cuentas[k].indice);
        --cambio;
      }
    }
    primero = ultimo;
  }
  std::sort(cambios.anadidas.begin(), cambios.anadidas.end());

  if (!aQuitar.empty()) {
    // Most lines of ours lose nothing: a small filter turns them away before any search.
    constexpr std::size_t kFiltro = 1 << 16;
    std::bitset<kFiltro> filtro;
    for (const auto& [h, n] : aQuitar) filtro.set(h % kFiltro);
    for (std::size_t i = 0; i < ours.size(); ++i) {
      if (!filtro.test(ours[i] % kFiltro)) continue;
      const auto it = std::lower_bound(aQuitar.begin(), aQuitar.end(),
                                       std::pair<std::uint64_t, int>(ours[i], 0));
      if (it == aQuitar.end() || it->first != ours[i] || it->second == 0) continue;
      --it->second;
      cambios.quitadas.push_back(static_cast<int>(i));
    }
  }
  return cambios;
}
