// SPDX-License-Identifier: MIT
#include "book/AppointmentStore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <optional>

#include "book/AppointmentFileScan.h"
#include "book/AppointmentMerge.h"
#include "book/AppointmentOrder.h"
#include "book/DateTexts.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TextFile.h"
#include "platform/runtime/engine/Engine.h"

namespace {

constexpr std::size_t kMaxDescripcionVisible = 255;

int Digito(char c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Appends the display line of a stored line: its display date, a blank, the shown description.
void AnadirLineaVisible(std::string_view guardada, std::string& salida) {
  AppendDisplayDate(guardada, salida);
  salida += ' ';
  salida += DescripcionDeLinea(guardada);
}

// The digits of the usual key "yyyy-mm-dd" as the number yyyymmdd, which orders like the date,
// or -1 when the line does not begin with them.
int NumeroDeClave(std::string_view linea) {
  if (linea.size() < kLongitudClave) return -1;
  constexpr int posiciones[8] = {0, 1, 2, 3, 5, 6, 8, 9};
  int numero = 0;
  for (const int p : posiciones) {
    const int d = Digito(linea[p]);
    if (d < 0) return -1;
    numero = numero * 10 + d;
  }
  return numero;
}

// Whether a line of a list that a load or an addition filled (every line a valid date) is dated
// before today, as a load would find it.
bool HayLineaPasada(const TStrings& lineas) {
  const std::chrono::year_month_day hoy = DateToYmd(Date());
  const int numeroDeHoy = static_cast<int>(hoy.year()) * 10000 +
                          static_cast<int>(static_cast<unsigned>(hoy.month())) * 100 +
                          static_cast<int>(static_cast<unsigned>(hoy.day()));
  // A million lines are looked at in stretches side by side (the engine's).
  std::atomic<bool> hallada = false;
  CurrentEngine().ForStretches(static_cast<std::size_t>(lineas.Count()), lineas.ByteCount(),
                               Pass::kPlain, [&](std::size_t desde, std::size_t hasta) {
    for (std::size_t i = desde; i < hasta && !hallada; ++i) {
      const std::string_view linea = lineas.Get(static_cast<int>(i));
      const int numero = NumeroDeClave(linea);
      if (numero >= 0 ? numero < numeroDeHoy : DiaDeLineaGuardada(linea) < hoy) hallada = true;
    }
  });
  return hallada;
}

std::string LineaVisible(std::string_view guardada) {
  std::string linea;
  AnadirLineaVisible(guardada, linea);
  return linea;
}

// Line i of the shown list is the display line of line i of the hidden one. The shown list keeps
// only the display dates: the descriptions are read where the hidden list keeps them.
void ReconstruirVisible(const TStrings& oculta, TStrings& visible) {
  visible.FillSharing(oculta, kLongitudClave + 1, kMaxDescripcionVisible,
                      [&oculta](std::size_t i, std::string& salida) {
                        AppendDisplayDate(oculta.Get(static_cast<int>(i)), salida);
                        salida += ' ';
                      });
}

}  // namespace

void ReconstruirListasVisibles(const ListasDeCitas& listas) {
  ReconstruirVisible(listas.futuras, listas.futurasVisibles);
  ReconstruirVisible(listas.pasadas, listas.pasadasVisibles);
}

std::string LineaGuardada(const std::string& clave, const std::string& descripcion) {
  return clave + ";" + descripcion;
}

std::string_view DescripcionDeLinea(std::string_view lineaGuardada) {
  if (lineaGuardada.size() <= kLongitudClave + 1) return {};
  return lineaGuardada.substr(kLongitudClave + 1, kMaxDescripcionVisible);
}

namespace {

// esperarAjustes, when given, waits until the locale settings and the collator's locale are set;
// it runs before the first thing that needs them (a key read by the full reading, the sort, the
// display dates), so a file of usual keys is read while they are still being set. esperarColacion,
// when given as well, waits only for the collator, which is all the sort needs: the sort then
// need not wait for the settings.
bool Cargar(const ListasDeCitas& listas, KeptPart& noLeido, AppointmentsBase* base,
            const std::function<void()>& esperarAjustes = {},
            const std::function<void()>& esperarColacion = {}) {
  bool ajustesListos = !esperarAjustes;
  const auto ajustes = [&] {
    if (!ajustesListos) esperarAjustes();
    ajustesListos = true;
  };
  if (!FileExists(kArchivoCitas)) {
    if (base) *base = AppointmentsBase{{.known = true, .stamp = std::nullopt}, {}};
    return false;
  }

  TextFile archivo(kArchivoCitas);
  try {
    archivo.Reset();
  } catch (const EInOutError&) {
    noLeido.OpenFailed();
    ajustes();
    // The hidden lists are as they were; the shown ones follow them, as after every load.
    ReconstruirListasVisibles(listas);
    throw;
  }

  TStrings& futuras = listas.futuras;
  TStrings& pasadas = listas.pasadas;
  futuras.Clear();
  pasadas.Clear();
  // Most lines are upcoming: their store is made once at the file's size instead of growing, and
  // their index for as many lines as the file could hold (a stored line and its line end take at
  // least twelve bytes; what is never used is never touched).
  std::error_code sinTamano;
  const auto tamano = std::filesystem::file_size(kArchivoCitas, sinTamano);
  if (!sinTamano) {
    futuras.Reserve(static_cast<int>(std::min<std::uintmax_t>(tamano / 12, INT_MAX)),
                    static_cast<std::size_t>(tamano));
  }
  futuras.BeginUpdate();
  pasadas.BeginUpdate();
  // The sort at the end needs the collator, whose making takes as long as reading many lines;
  // when the settings are not known yet, it is made once they are.
  std::optional<CollationAhead> colacion;
  if (ajustesListos) colacion.emplace();
  const auto ordenar = [&] {
    colacion.reset();
    if (esperarColacion && !ajustesListos) {
      esperarColacion();
    } else {
      ajustes();
    }
    futuras.EndUpdate();
    pasadas.EndUpdate();
    ajustes();
    ReconstruirListasVisibles(listas);
  };
  bool hayPasadas = false;
  const std::chrono::year_month_day hoy = DateToYmd(Date());
  // What was read, for telling later whether another program changed the file.
  LineHashes leidas;
  const auto recordar = [&, stamp = archivo.Stamp()] {
    if (!base) return;
    base->known = true;
    base->stamp = stamp;
    base->lines.swap(leidas);
  };

  std::string linea;
  bool hastaCtrlZ = false;
  try {
    for (;;) {
      const std::uint64_t inicio = archivo.NextLineOffset();
      // Whatever stops the load at this line (a read, also the one the end test makes, a bad
      // date, a list that is full) keeps this line and all after it for the next write.
      try {
        if (archivo.Eof()) {
          // What follows a byte 26 at a line start is no appointment, but it is kept.
          hastaCtrlZ = archivo.EndsAtCtrlZ();
          if (hastaCtrlZ) noLeido.KeepFrom(kArchivoCitas, inicio);
          break;
        }
        archivo.ReadLn(linea);
        // A key of another form is read with the locale settings.
        const std::optional<std::chrono::year_month_day> rapida = FechaDeClaveCorriente(linea);
        if (!rapida) ajustes();
        if ((rapida ? *rapida : DiaDeLineaGuardada(linea)) < hoy) {
          pasadas.Add(linea);
          hayPasadas = true;
        } else {
          futuras.Add(linea);
        }
        if (base) leidas.push_back(HashDeLinea(linea));
      } catch (...) {
        noLeido.KeepFrom(kArchivoCitas, inicio);
        throw;
      }
    }
    archivo.Close();
    noLeido.Loaded(hastaCtrlZ);
  } catch (...) {
    // What was read stays in the hidden lists, and the shown lists follow them.
    recordar();
    ordenar();
    throw;
  }
  recordar();
  ordenar();
  return hayPasadas;
}

void Guardar(const TStrings& futuras, KeptPart& noLeido, AppointmentsBase* base) {
  const std::string* resto = noLeido.active ? &noLeido.BytesForWrite(kArchivoCitas) : nullptr;

  // As a large block: after a large sort gave its memory back, a million hashes in fresh memory
  // cost thousands of faults, a fifth of the exit's write.
  LineHashes escritas;
  if (base) ReserveLarge(escritas, static_cast<std::size_t>(futuras.Count()));
  TextFile archivo(kArchivoCitas);
  archivo.Rewrite();
  // The lines of a large list are written in parts (the engine's), and each part works out the
  // hashes of the lines it has just written, into room that it is the first to touch.
  if (base) escritas.resize(static_cast<std::size_t>(futuras.Count()));
  std::function<void(int, int)> recordar;
  if (base) {
    recordar = [&](int desde, int hasta) {
      for (int i = desde; i < hasta; ++i)
        escritas[static_cast<std::size_t>(i)] = HashDeLinea(futuras.Get(i));
    };
  }
  archivo.WriteLns(futuras, recordar);
  if (resto) archivo.Write(*resto);
  archivo.Close();
  noLeido.held = true;
  if (base) {
    base->known = true;
    base->stamp = archivo.Stamp();
    base->lines.swap(escritas);
  }
}

// The write when another program changed the file: the merged lines in order, then what a load
// of the file now would keep unread. The lists take the result only once it is written.
void GuardarMezcla(const ListasDeCitas& listas, KeptPart& noLeido, AppointmentsBase& base) {
  CitasDelArchivo theirs;
  std::vector<std::string> nuevas;
  CambiosDeMezcla cambios;
  TStrings& futuras = listas.futuras;
  std::vector<std::uint64_t> ours;
  {
    // The window's lines are hashed beside the read of the file (the engine's Beside), or when
    // they are asked for. Nothing changes the list meanwhile.
    const Engine& engine = CurrentEngine();
    auto hashesOfOurs = engine.Beside([&futuras, &engine] {
      const auto n = static_cast<std::size_t>(futuras.Count());
      std::vector<std::uint64_t> hashes;
      ReserveLarge(hashes, n);
      hashes.resize(n);
      engine.ForStretches(n, futuras.ByteCount(), Pass::kBesideAnother,
                          [&](std::size_t desde, std::size_t hasta) {
                            for (std::size_t i = desde; i < hasta; ++i)
                              hashes[i] = HashDeLinea(futuras.Get(static_cast<int>(i)));
                          });
      return hashes;
    });
    TextFile leido(kArchivoCitas);
    // Most of the file is what was last read or written.
    ReserveLarge(theirs.hashes, base.lines.size() + base.lines.size() / 8);
    ReserveLarge(theirs.inicios, base.lines.size() + base.lines.size() / 8 + 1);
    LeerCitasDelArchivo(leido, kArchivoCitas, theirs);
    ours = hashesOfOurs.get();
    cambios = MezclarCitas(base.lines, ours, theirs.hashes);
    nuevas.reserve(cambios.anadidas.size());
    for (const int i : cambios.anadidas)
      nuevas.push_back(LineaDelArchivo(leido, theirs, static_cast<std::size_t>(i)));
  }
  std::stable_sort(nuevas.begin(), nuevas.end(), [](std::string_view a, std::string_view b) {
    return kOrdenDeCitas.Compare(a, b) < 0;
  });

  const std::chrono::year_month_day hoy = DateToYmd(Date());
  std::vector<std::pair<int, std::string>> aFuturas;
  std::vector<std::string> aPasadas;
  LineHashes escritas;
  ReserveLarge(escritas, ours.size() + nuevas.size());
  std::uint64_t bytesNuevos = 0;
  int indice = 0;  // in the upcoming list as it will be

  // What is written: the window's lines in runs, without those that go out, and each new line at
  // its place.
  std::vector<TextFile::LineRun> trozos;
  const auto tomarNueva = [&](std::string_view linea) {
    trozos.push_back({.lines = nullptr, .first = 0, .last = 0, .line = linea});
    escritas.push_back(HashDeLinea(linea));
    bytesNuevos += linea.size() + 2;
    if (DiaDeLineaGuardada(linea) < hoy) {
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
      if (kOrdenDeCitas.Compare(linea, futuras.Get(medio)) < 0)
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
    if (quitada < cambios.quitadas.size() && cambios.quitadas[quitada] == i) {
      ++quitada;
      ++i;
      continue;
    }
    // Up to the next line that goes out or comes in.
    int fin = n;
    if (quitada < cambios.quitadas.size()) fin = std::min(fin, cambios.quitadas[quitada]);
    if (nueva < nuevas.size()) fin = std::min(fin, lugares[nueva]);
    trozos.push_back({.lines = &futuras, .first = i, .last = fin, .line = {}});
    escritas.insert(escritas.end(), ours.begin() + i, ours.begin() + fin);
    indice += fin - i;
    i = fin;
  }
  while (nueva < nuevas.size()) tomarNueva(nuevas[nueva++]);

  TextFile archivo(kArchivoCitas);
  archivo.Rewrite();
  archivo.WriteLns(trozos);
  if (theirs.resto) archivo.Write(*theirs.resto);
  archivo.Close();

  if (theirs.resto && !theirs.resto->empty()) {
    // What the file holds before the kept bytes: the window's lines that stay and the new ones.
    std::uint64_t tamano = futuras.ByteCount() + bytesNuevos +
                           2 * static_cast<std::uint64_t>(n - std::ssize(cambios.quitadas));
    for (const int i : cambios.quitadas) tamano -= futuras.Get(i).size();
    noLeido.active = true;
    noLeido.offset = tamano;
    noLeido.bytes = std::move(theirs.resto);
    noLeido.held = true;
  } else {
    noLeido.Clear();
  }
  try {
    const bool alineadas = listas.futurasVisibles.Count() == futuras.Count();
    futuras.Splice(cambios.quitadas, aFuturas);
    if (alineadas) {
      for (auto& [at, linea] : aFuturas) linea = LineaVisible(linea);
      listas.futurasVisibles.Splice(cambios.quitadas, aFuturas);
    } else {
      ReconstruirVisible(futuras, listas.futurasVisibles);
    }
    if (!aPasadas.empty()) {
      for (const std::string& linea : aPasadas) listas.pasadas.Add(linea);
      ReconstruirVisible(listas.pasadas, listas.pasadasVisibles);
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

}  // namespace

bool CargarCitas(const ListasDeCitas& listas, KeptPart& noLeido, AppointmentsBase& base) {
  return Cargar(listas, noLeido, &base);
}

bool CargarCitas(const ListasDeCitas& listas, KeptPart& noLeido) {
  return Cargar(listas, noLeido, nullptr);
}

bool CargarCitas(const ListasDeCitas& listas, KeptPart& noLeido, AppointmentsBase& base,
                 const std::function<void()>& esperarAjustes,
                 const std::function<void()>& esperarColacion) {
  return Cargar(listas, noLeido, &base, esperarAjustes, esperarColacion);
}

void GuardarCitas(const TStrings& futuras, KeptPart& noLeido) {
  Guardar(futuras, noLeido, nullptr);
}

bool GuardarCitas(const ListasDeCitas& listas, KeptPart& noLeido, AppointmentsBase& base) {
  if (base.ChangedOutside(kArchivoCitas)) {
    GuardarMezcla(listas, noLeido, base);
    return true;
  }
  Guardar(listas.futuras, noLeido, &base);
  return false;
}

bool CargarCitasTrasAnadir(const ListasDeCitas& listas, KeptPart& noLeido, AppointmentsBase& base,
                           int indiceNuevo) {
  TStrings& futuras = listas.futuras;
  TStrings& visibles = listas.futurasVisibles;
  // The file holds the lines of the upcoming list and nothing else, and the shown list holds the
  // display line of every other line: reading the file back would give the list again, split
  // against today, and the base the write left (the file's stamp and its lines).
  const bool soloLaLista = !noLeido.active && indiceNuevo >= 0 && indiceNuevo < futuras.Count() &&
                           visibles.Count() == futuras.Count() - 1;
  if (!soloLaLista || HayLineaPasada(futuras)) return CargarCitas(listas, noLeido, base);
  visibles.Insert(indiceNuevo, LineaVisible(futuras.Get(indiceNuevo)));
  // The past lines were not written: the reload leaves none.
  listas.pasadas.Clear();
  listas.pasadasVisibles.Clear();
  noLeido.Clear();
  return false;
}

int SeleccionarCitaDelDia(const TStrings& futuras, TDateTime dia) {
  const std::string clave = ClaveDeFecha(dia);
  // The hidden list is sorted by the lines' first ten bytes, so the first line of the day is where
  // a search by them lands; a list of a million lines answers a change of day at once.
  int desde = 0;
  int hasta = futuras.Count();
  while (desde < hasta) {
    const int medio = desde + (hasta - desde) / 2;
    if (futuras.Get(medio).substr(0, kLongitudClave) < clave)
      desde = medio + 1;
    else
      hasta = medio;
  }
  if (desde < futuras.Count() && futuras.Get(desde).substr(0, kLongitudClave) == clave)
    return desde;
  return -1;
}
