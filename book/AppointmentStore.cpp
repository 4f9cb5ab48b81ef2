#include "book/AppointmentStore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <filesystem>
#include <optional>

#include "book/AppointmentOrder.h"
#include "book/DateTexts.h"
#include "platform/runtime/Collation.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/InParts.h"
#include "platform/runtime/TextFile.h"

namespace {

constexpr std::size_t kMaxDescripcionVisible = 255;

int Digito(char c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Appends the display line of a stored line: its display date, a blank, the shown description.
void LineaVisible(std::string_view guardada, std::string& salida) {
  // The display date's own text, one for each thread that builds shown lines.
  thread_local std::string fecha;
  FechaVisibleDeLineaGuardada(guardada, fecha);
  salida += fecha;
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
  // A million lines are looked at in parts side by side.
  const auto n = static_cast<std::size_t>(lineas.Count());
  const std::size_t partes = std::max<std::size_t>(1, std::min(PartsFor(lineas.ByteCount()), n));
  std::atomic<bool> hallada = false;
  InParts(partes, [&](std::size_t p) {
    for (std::size_t i = n * p / partes; i < n * (p + 1) / partes && !hallada; ++i) {
      const std::string_view linea = lineas.Get(static_cast<int>(i));
      const int numero = NumeroDeClave(linea);
      if (numero >= 0 ? numero < numeroDeHoy : DiaDeLineaGuardada(linea) < hoy) hallada = true;
    }
  });
  return hallada;
}

// Line i of the shown list is the display line of line i of the hidden one.
void ReconstruirVisible(const TStrings& oculta, TStrings& visible) {
  // The display lines are about as long as the stored ones.
  const std::size_t bytes = oculta.ByteCount() + 2 * static_cast<std::size_t>(oculta.Count());
  visible.Fill(static_cast<std::size_t>(oculta.Count()), bytes,
               [&oculta](std::size_t i, std::string& salida) {
                 LineaVisible(oculta.Get(static_cast<int>(i)), salida);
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

bool CargarCitas(const ListasDeCitas& listas, KeptPart& noLeido) {
  if (!FileExists(kArchivoCitas)) return false;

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
  // The sort at the end needs the collator, whose making takes as long as reading many lines.
  std::optional<CollationAhead> colacion(std::in_place);
  bool hayPasadas = false;
  const std::chrono::year_month_day hoy = DateToYmd(Date());

  std::string linea;
  try {
    for (;;) {
      const std::uint64_t inicio = archivo.NextLineOffset();
      // Whatever stops the load at this line (a read, also the one the end test makes, a bad
      // date, a list that is full) keeps this line and all after it for the next write.
      try {
        if (archivo.Eof()) break;
        archivo.ReadLn(linea);
        if (DiaDeLineaGuardada(linea) < hoy) {
          pasadas.Add(linea);
          hayPasadas = true;
        } else {
          futuras.Add(linea);
        }
      } catch (...) {
        noLeido.KeepFrom(kArchivoCitas, inicio);
        throw;
      }
    }
    archivo.Close();
    noLeido.Clear();
  } catch (...) {
    // What was read stays in the hidden lists, and the shown lists follow them.
    colacion.reset();
    futuras.EndUpdate();
    pasadas.EndUpdate();
    ReconstruirListasVisibles(listas);
    throw;
  }
  colacion.reset();
  futuras.EndUpdate();
  pasadas.EndUpdate();
  ReconstruirListasVisibles(listas);
  return hayPasadas;
}

bool CargarCitasTrasAnadir(const ListasDeCitas& listas, KeptPart& noLeido, int indiceNuevo) {
  TStrings& futuras = listas.futuras;
  TStrings& visibles = listas.futurasVisibles;
  // The file holds the lines of the upcoming list and nothing else, and the shown list holds the
  // display line of every other line: reading the file back would give the list again, split
  // against today.
  const bool soloLaLista = !noLeido.active && indiceNuevo >= 0 && indiceNuevo < futuras.Count() &&
                           visibles.Count() == futuras.Count() - 1;
  if (!soloLaLista || HayLineaPasada(futuras)) return CargarCitas(listas, noLeido);
  std::string linea;
  LineaVisible(futuras.Get(indiceNuevo), linea);
  visibles.Insert(indiceNuevo, linea);
  // The past lines were not written: the reload leaves none.
  listas.pasadas.Clear();
  listas.pasadasVisibles.Clear();
  noLeido.Clear();
  return false;
}

void GuardarCitas(const TStrings& futuras, KeptPart& noLeido) {
  const std::string* resto = noLeido.active ? &noLeido.BytesForWrite(kArchivoCitas) : nullptr;

  TextFile archivo(kArchivoCitas);
  archivo.Rewrite();
  archivo.WriteLns(futuras);
  if (resto) archivo.Write(*resto);
  archivo.Close();
  noLeido.held = true;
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
