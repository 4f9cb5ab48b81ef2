// SPDX-License-Identifier: MIT
#include "book/AppointmentFileScan.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <future>
#include <string_view>

#include "book/AppointmentMerge.h"
#include "book/AppointmentOrder.h"
#include "book/DateTexts.h"
#include "book/KeptPart.h"
#include "platform/runtime/Exceptions.h"

namespace {

// The file is read in blocks of this size into a buffer of a few of them; lines are split there
// without copying them, which is most of what a merge costs.
constexpr std::size_t kBloque = 64 * 1024;
constexpr char kCtrlZ = 26;
// A file of at least twice this size is read in two halves at once.
constexpr std::size_t kMitadMinima = 1024 * 1024;

// The bytes of the file in blocks, the line being read always whole in the buffer.
class Bloques {
 public:
  // archivo stands at the line start desde.
  Bloques(TextFile& archivo, std::uint64_t desde)
      : archivo_(archivo), datos_(4 * kBloque, '\0'), desplazamiento_(desde) {}

  const char* Datos() const { return datos_.data(); }
  std::size_t Fin() const { return fin_; }
  // Where the line being read begins, in the buffer and in the file.
  std::size_t Linea() const { return linea_; }
  std::uint64_t InicioDeLinea() const { return desplazamiento_ + linea_; }
  void PasarA(std::size_t linea) { linea_ = linea; }

  // Reads the next block after what the buffer holds, keeping the line being read; false at the
  // physical end. Throws EInOutError.
  bool LeerMas() {
    if (finFisico_) return false;
    if (datos_.size() - fin_ < kBloque) {
      // The lines before are done with: the one being read moves to the front.
      std::memmove(datos_.data(), datos_.data() + linea_, fin_ - linea_);
      desplazamiento_ += linea_;
      fin_ -= linea_;
      linea_ = 0;
      // A line longer than the buffer makes it grow.
      if (datos_.size() - fin_ < kBloque)
        datos_.resize(std::max(2 * datos_.size(), fin_ + kBloque));
    }
    const std::size_t n = archivo_.ReadBytes(datos_.data() + fin_, kBloque);
    fin_ += n;
    finFisico_ = n == 0;
    return !finFisico_;
  }

 private:
  TextFile& archivo_;
  std::string datos_;
  std::uint64_t desplazamiento_ = 0;  // offset in the file of datos_[0]
  std::size_t linea_ = 0;
  std::size_t fin_ = 0;
  bool finFisico_ = false;
};

// The end of the line that begins at the buffer's line, reading on as far as needed; the physical
// end also ends a line. Sets where the next line begins.
std::size_t FinDeLinea(Bloques& bloques, std::size_t& siguiente) {
  for (std::size_t buscado = bloques.Linea();;) {
    const char* datos = bloques.Datos();
    if (const auto* lf =
            static_cast<const char*>(std::memchr(datos + buscado, '\n', bloques.Fin() - buscado))) {
      const auto fin = static_cast<std::size_t>(lf - datos);
      siguiente = fin + 1;
      return fin;
    }
    const std::size_t visto = bloques.Fin() - bloques.Linea();
    if (!bloques.LeerMas()) {
      siguiente = bloques.Fin();
      return siguiente;
    }
    buscado = bloques.Linea() + visto;
  }
}

// Neither the CR of a CR LF nor a lone CR is part of a line. Most lines have only the first, and
// stay where they are.
std::string_view SinCr(std::string_view linea, std::string& copia) {
  if (!linea.empty() && linea.back() == '\r') linea.remove_suffix(1);
  if (!std::memchr(linea.data(), '\r', linea.size())) return linea;
  copia.assign(linea);
  std::erase(copia, '\r');
  return copia;
}

// How the lines of a part of the file ended.
struct FinDeParte {
  // Where they end: at the part's limit, at the end of the file or a byte 26, or at the line that
  // stops a load.
  std::uint64_t offset = 0;
  // They reached the limit: the lines go on in the next part.
  bool sigue = false;
  // What stopped a load at that line (a read, a bad date); none at a limit or at the end.
  std::exception_ptr error;
  // They end at a byte 26 at a line start: what follows is kept, as a load keeps it.
  bool ctrlZ = false;
};

// The lines of archivo from a line start (where it was put to read) up to the line start limite.
FinDeParte LeerParte(TextFile& archivo, std::uint64_t desde, std::uint64_t limite,
                     std::vector<std::uint64_t>& hashes, std::vector<std::uint64_t>& inicios) {
  Bloques bloques(archivo, desde);
  std::string copia;
  // The key of the last line whose day was read: a view into copia or the buffer would go stale.
  std::optional<std::string> ultimaClave;
  for (;;) {
    const std::uint64_t inicio = bloques.InicioDeLinea();
    if (inicio >= limite) return {inicio, true, nullptr};
    try {
      if (bloques.Linea() == bloques.Fin() && !bloques.LeerMas()) return {inicio, false, nullptr};
      if (bloques.Datos()[bloques.Linea()] == kCtrlZ) return {inicio, false, nullptr, true};
      std::size_t siguiente = 0;
      const std::size_t fin = FinDeLinea(bloques, siguiente);
      const std::string_view linea =
          SinCr(std::string_view(bloques.Datos() + bloques.Linea(), fin - bloques.Linea()), copia);
      // A line's day is read from its key alone, and the lines of a day mostly stand together:
      // a key that was just read is not read again.
      if (linea.size() < kLongitudClave || !ultimaClave ||
          linea.compare(0, kLongitudClave, *ultimaClave) != 0) {
        DiaDeLineaGuardada(linea);
        if (linea.size() >= kLongitudClave) ultimaClave = linea.substr(0, kLongitudClave);
      }
      hashes.push_back(HashDeLinea(linea));
      inicios.push_back(inicio);
      bloques.PasarA(siguiente);
    } catch (...) {
      return {inicio, false, std::current_exception()};
    }
  }
}

// Where the first line that begins at or after an offset begins; nullopt when none does.
std::optional<std::uint64_t> LineaDesde(TextFile& archivo, std::uint64_t offset) {
  if (offset == 0) return 0;
  archivo.SeekLine(offset - 1);
  std::string bloque(kBloque, '\0');
  for (std::uint64_t en = offset - 1;;) {
    const std::size_t n = archivo.ReadBytes(bloque.data(), bloque.size());
    if (n == 0) return std::nullopt;
    if (const auto* lf = static_cast<const char*>(std::memchr(bloque.data(), '\n', n)))
      return en + static_cast<std::uint64_t>(lf - bloque.data()) + 1;
    en += n;
  }
}

// A large file is read in two halves at once, each through an open of its own. Nullopt when it
// cannot be (a small file, a second open that fails or finds another file, no line past the
// middle): then it is read in one go.
std::optional<FinDeParte> LeerEnDosMitades(TextFile& archivo, const std::string& nombre,
                                           CitasDelArchivo& leidas) {
  const std::optional<FileStamp> stamp = archivo.Stamp();
  if (!stamp || stamp->size < static_cast<std::int64_t>(kMitadMinima) * 2) return std::nullopt;
  TextFile otro(nombre);
  std::optional<std::uint64_t> mitad;
  try {
    otro.Reset();
    if (otro.Stamp() != stamp) return std::nullopt;
    mitad = LineaDesde(otro, static_cast<std::uint64_t>(stamp->size) / 2);
    if (mitad) otro.SeekLine(*mitad);
  } catch (const EInOutError&) {
    return std::nullopt;
  }
  if (!mitad) return std::nullopt;

  std::vector<std::uint64_t> hashes, inicios;
  FinDeParte segunda;
  {
    auto lectura = std::async(std::launch::async | std::launch::deferred, [&] {
      hashes.reserve(leidas.hashes.capacity() / 2);
      inicios.reserve(leidas.inicios.capacity() / 2);
      segunda = LeerParte(otro, *mitad, UINT64_MAX, hashes, inicios);
    });
    const FinDeParte primera = LeerParte(archivo, 0, *mitad, leidas.hashes, leidas.inicios);
    if (!primera.sigue) return primera;  // what the second half read is not part of the file
    lectura.get();
  }
  leidas.hashes.insert(leidas.hashes.end(), hashes.begin(), hashes.end());
  leidas.inicios.insert(leidas.inicios.end(), inicios.begin(), inicios.end());
  return segunda;
}

}  // namespace

void LeerCitasDelArchivo(TextFile& archivo, const std::string& nombre, CitasDelArchivo& leidas) {
  archivo.Reset();
  std::optional<FinDeParte> fin = LeerEnDosMitades(archivo, nombre, leidas);
  if (!fin) fin = LeerParte(archivo, 0, UINT64_MAX, leidas.hashes, leidas.inicios);
  leidas.inicios.push_back(fin->offset);
  if (fin->error || fin->ctrlZ) {
    // The line that stops a load, or a byte 26, and all after it are kept, as a load keeps them;
    // when even that cannot be read, the write fails and the file stays as it is.
    KeptPart resto;
    resto.KeepFrom(nombre, fin->offset);
    if (!resto.bytes) {
      if (fin->error) std::rethrow_exception(fin->error);
      resto.bytes = ReadFileBytesFrom(nombre, fin->offset);
    }
    leidas.resto = std::move(resto.bytes);
  }
}

std::string LineaDelArchivo(TextFile& archivo, const CitasDelArchivo& leidas, std::size_t i) {
  const std::uint64_t desde = leidas.inicios[i];
  archivo.SeekLine(desde);
  std::string linea(static_cast<std::size_t>(leidas.inicios[i + 1] - desde), '\0');
  std::size_t leido = 0;
  while (leido < linea.size()) {
    const std::size_t n = archivo.ReadBytes(linea.data() + leido, linea.size() - leido);
    if (n == 0) break;
    leido += n;
  }
  linea.resize(leido);
  if (!linea.empty() && linea.back() == '\n') linea.pop_back();
  std::erase(linea, '\r');
  return linea;
}
