#include "book/AppointmentStore.h"

#include <chrono>
#include <filesystem>

#include "book/AppointmentOrder.h"
#include "book/DateTexts.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/TextFile.h"

namespace {

constexpr std::size_t kMaxDescripcionVisible = 255;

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
  // Most lines are upcoming: their store is made once at the file's size instead of growing.
  std::error_code sinTamano;
  const auto tamano = std::filesystem::file_size(kArchivoCitas, sinTamano);
  if (!sinTamano) futuras.Reserve(0, static_cast<std::size_t>(tamano));
  futuras.BeginUpdate();
  pasadas.BeginUpdate();
  bool hayPasadas = false;
  const std::chrono::year_month_day hoy = DateToYmd(Date());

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
      } catch (...) {
        noLeido.KeepFrom(kArchivoCitas, inicio);
        throw;
      }
    }
    archivo.Close();
    noLeido.Loaded(hastaCtrlZ);
  } catch (...) {
    // What was read stays in the hidden lists, and the shown lists follow them.
    futuras.EndUpdate();
    pasadas.EndUpdate();
    ReconstruirListasVisibles(listas);
    throw;
  }
  futuras.EndUpdate();
  pasadas.EndUpdate();
  ReconstruirListasVisibles(listas);
  return hayPasadas;
}

void GuardarCitas(const TStrings& futuras, KeptPart& noLeido) {
  const std::string* resto = noLeido.active ? &noLeido.BytesForWrite(kArchivoCitas) : nullptr;

  TextFile archivo(kArchivoCitas);
  archivo.Rewrite();
  for (int i = 0; i < futuras.Count(); ++i) archivo.WriteLn(futuras.Get(i));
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
