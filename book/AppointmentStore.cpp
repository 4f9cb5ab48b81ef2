#include "book/AppointmentStore.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>

#include "book/AppointmentFileScan.h"
#include "book/AppointmentMerge.h"
#include "book/AppointmentOrder.h"
#include "book/DateTexts.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TextFile.h"

namespace {

constexpr std::size_t kMaxDescripcionVisible = 255;

std::string LineaVisible(std::string_view guardada) {
  std::string linea;
  FechaVisibleDeLineaGuardada(guardada, linea);
  linea += ' ';
  linea += DescripcionDeLinea(guardada);
  return linea;
}

// Line i of the shown list is the display line of line i of the hidden one.
void ReconstruirVisible(const TStrings& oculta, TStrings& visible) {
  visible.Clear();
  // The display lines are about as long as the stored ones: one allocation for them all.
  visible.Reserve(oculta.Count(),
                  oculta.ByteCount() + 2 * static_cast<std::size_t>(oculta.Count()));
  visible.BeginUpdate();
  std::string linea;
  constexpr int kAdelanto = 8;
  for (int i = 0; i < oculta.Count(); ++i) {
    // The lines of a sorted list lie scattered in its store; ask for the coming ones early.
    if (i + kAdelanto < oculta.Count()) __builtin_prefetch(oculta.Get(i + kAdelanto).data());
    const std::string_view guardada = oculta.Get(i);
    FechaVisibleDeLineaGuardada(guardada, linea);
    linea += ' ';
    linea += DescripcionDeLinea(guardada);
    visible.Add(linea);
  }
  visible.EndUpdate();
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

bool Cargar(const ListasDeCitas& listas, KeptPart& noLeido, AppointmentsBase* base) {
  if (!FileExists(kArchivoCitas)) {
    if (base) *base = AppointmentsBase{{.known = true, .stamp = std::nullopt}, {}};
    return false;
  }

  TextFile archivo(kArchivoCitas);
  try {
    archivo.Reset();
  } catch (const EInOutError&) {
    noLeido.OpenFailed();
    // The hidden lists are as they were; the shown ones follow them, as after every load.
    ReconstruirListasVisibles(listas);
    throw;
  }

  TStrings& futuras = listas.futuras;
  TStrings& pasadas = listas.pasadas;
  futuras.Clear();
  pasadas.Clear();
  // Most lines are upcoming: their store is made once at the file's size instead of growing.
  std::error_code sinTamano;
  const auto tamano = std::filesystem::file_size(kArchivoCitas, sinTamano);
  if (!sinTamano) futuras.Reserve(0, static_cast<std::size_t>(tamano));
  futuras.BeginUpdate();
  pasadas.BeginUpdate();
  bool hayPasadas = false;
  const std::chrono::year_month_day hoy = DateToYmd(Date());
  // What was read, for telling later whether another program changed the file.
  std::vector<std::uint64_t> leidas;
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
        if (DiaDeLineaGuardada(linea) < hoy) {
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
    futuras.EndUpdate();
    pasadas.EndUpdate();
    ReconstruirListasVisibles(listas);
    throw;
  }
  recordar();
  futuras.EndUpdate();
  pasadas.EndUpdate();
  ReconstruirListasVisibles(listas);
  return hayPasadas;
}

void Guardar(const TStrings& futuras, KeptPart& noLeido, AppointmentsBase* base) {
  const std::string* resto = noLeido.active ? &noLeido.BytesForWrite(kArchivoCitas) : nullptr;

  std::vector<std::uint64_t> escritas;
  if (base) escritas.reserve(static_cast<std::size_t>(futuras.Count()));
  TextFile archivo(kArchivoCitas);
  archivo.Rewrite();
  for (int i = 0; i < futuras.Count(); ++i) {
    const std::string_view linea = futuras.Get(i);
    archivo.WriteLn(linea);
    if (base) escritas.push_back(HashDeLinea(linea));
  }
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
    // The window's lines are hashed on a second thread while this one reads the file (where no
    // thread can be had, when they are asked for). Nothing changes the list meanwhile.
    auto hashesOurs = std::async(std::launch::async | std::launch::deferred, [&futuras] {
      std::vector<std::uint64_t> hashes(static_cast<std::size_t>(futuras.Count()));
      for (int i = 0; i < futuras.Count(); ++i)
        hashes[static_cast<std::size_t>(i)] = HashDeLinea(futuras.Get(i));
      return hashes;
    });
    TextFile leido(kArchivoCitas);
    // Most of the file is what was last read or written.
    theirs.hashes.reserve(base.lines.size() + base.lines.size() / 8);
    theirs.inicios.reserve(base.lines.size() + base.lines.size() / 8 + 1);
    LeerCitasDelArchivo(leido, kArchivoCitas, theirs);
    ours = hashesOurs.get();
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
  std::vector<std::uint64_t> escritas;
  escritas.reserve(ours.size() + nuevas.size());
  std::uint64_t tamano = 0;
  int indice = 0;  // in the upcoming list as it will be

  TextFile archivo(kArchivoCitas);
  archivo.Rewrite();
  const auto escribir = [&](std::string_view linea, std::uint64_t hash) {
    archivo.WriteLn(linea);
    escritas.push_back(hash);
    tamano += linea.size() + 2;
  };
  const auto escribirNueva = [&](std::string_view linea) {
    escribir(linea, HashDeLinea(linea));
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
  std::size_t quitada = 0, nueva = 0;
  for (int i = 0; i < futuras.Count(); ++i) {
    while (nueva < nuevas.size() && lugares[nueva] == i) escribirNueva(nuevas[nueva++]);
    if (quitada < cambios.quitadas.size() && cambios.quitadas[quitada] == i) {
      ++quitada;
      continue;
    }
    escribir(futuras.Get(i), ours[static_cast<std::size_t>(i)]);
    ++indice;
  }
  while (nueva < nuevas.size()) escribirNueva(nuevas[nueva++]);
  if (theirs.resto) archivo.Write(*theirs.resto);
  archivo.Close();

  if (theirs.resto && !theirs.resto->empty()) {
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
