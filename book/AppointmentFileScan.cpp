// SPDX-License-Identifier: MIT
#include "book/AppointmentFileScan.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <string_view>

#include "book/AppointmentMerge.h"
#include "book/AppointmentOrder.h"
#include "book/DateTexts.h"
#include "book/KeptPart.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/InParts.h"

namespace {

// The file is read in blocks of this size into a buffer of a few of them; lines are split there
// without copying them, which is most of what a merge costs.
constexpr std::size_t kBloque = 64 * 1024;
constexpr char kCtrlZ = 26;
// A file of at least twice this size is read in parts at once.
constexpr std::size_t kParteMinima = 1024 * 1024;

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

// Where a part puts the hash and the start of each of its lines: first into its share of the
// whole file's vectors (made once, on huge pages, about as large as the file needs), then, once
// that is full, into vectors of its own. Fresh memory touched line by line costs a reader more
// than the lines themselves.
struct Salida {
  std::uint64_t* hashes = nullptr;
  std::uint64_t* inicios = nullptr;
  std::size_t cupo = 0;
  std::size_t usados = 0;
  std::vector<std::uint64_t> masHashes, masInicios;

  void Anadir(std::uint64_t hash, std::uint64_t inicio) {
    if (usados < cupo) {
      hashes[usados] = hash;
      inicios[usados] = inicio;
      ++usados;
    } else {
      masHashes.push_back(hash);
      masInicios.push_back(inicio);
    }
  }
};

// The lines of archivo from a line start (where it was put to read) up to the line start limite.
FinDeParte LeerParte(TextFile& archivo, std::uint64_t desde, std::uint64_t limite, Salida& salida) {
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
      salida.Anadir(HashDeLinea(linea), inicio);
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

// A large file is read in parts at once, each after the first through an open of its own, each
// from a line start. Nullopt when it cannot be (a small file, an open that fails or finds another
// file, no line past the first part's share): then it is read in one go.
std::optional<FinDeParte> LeerEnPartes(TextFile& archivo, const std::string& nombre,
                                       CitasDelArchivo& leidas) {
  const std::optional<FileStamp> stamp = archivo.Stamp();
  if (!stamp || stamp->size < static_cast<std::int64_t>(kParteMinima) * 2) return std::nullopt;
  const auto tamano = static_cast<std::uint64_t>(stamp->size);
  const std::size_t partes = std::max<std::size_t>(2, PartsFor(static_cast<std::size_t>(tamano)));
  // Where each part begins: at the first line start in its share of the bytes, or after the part
  // before when that holds a long line. When no line starts after a share, there are no more.
  std::vector<std::uint64_t> desde{0};
  std::vector<std::unique_ptr<TextFile>> otros;
  try {
    for (std::size_t p = 1; p < partes; ++p) {
      const std::uint64_t parte = std::max(tamano * p / partes, desde.back() + 1);
      auto otro = std::make_unique<TextFile>(nombre);
      otro->Reset();
      if (otro->Stamp() != stamp) return std::nullopt;
      const std::optional<std::uint64_t> linea = LineaDesde(*otro, parte);
      if (!linea) break;
      otro->SeekLine(*linea);
      desde.push_back(*linea);
      otros.push_back(std::move(otro));
    }
  } catch (const EInOutError&) {
    return std::nullopt;
  }
  if (otros.empty()) return std::nullopt;
  desde.push_back(UINT64_MAX);

  const std::size_t n = otros.size() + 1;
  // Each part's share of the room the caller made, by its share of the bytes.
  const std::size_t cabida = std::min(leidas.hashes.capacity(), leidas.inicios.capacity());
  leidas.hashes.resize(cabida);
  leidas.inicios.resize(cabida);
  std::vector<std::size_t> cuota(n + 1, cabida);
  for (std::size_t p = 0; p < n; ++p)
    cuota[p] = static_cast<std::size_t>(
        static_cast<double>(cabida) * static_cast<double>(desde[p]) / static_cast<double>(tamano));
  std::vector<Salida> salidas(n);
  for (std::size_t p = 0; p < n; ++p) {
    salidas[p].hashes = leidas.hashes.data() + cuota[p];
    salidas[p].inicios = leidas.inicios.data() + cuota[p];
    salidas[p].cupo = cuota[p + 1] - cuota[p];
  }
  std::vector<FinDeParte> fines(n);
  InParts(n, [&](std::size_t p) {
    // A part counts its lines in a Salida of its own, not beside the others' in one cache line.
    Salida salida = std::move(salidas[p]);
    fines[p] = LeerParte(p == 0 ? archivo : *otros[p - 1], desde[p], desde[p + 1], salida);
    salidas[p] = std::move(salida);
  });
  // The parts up to the first that stops short of its limit are the file as a load reads it; what
  // the parts after it read is not part of it.
  std::size_t ultima = 0;
  while (ultima + 1 < n && fines[ultima].sigue) ++ultima;
  const bool desbordadas = std::any_of(salidas.begin(), salidas.begin() + ultima + 1,
                                       [](const Salida& s) { return !s.masHashes.empty(); });
  if (!desbordadas) {
    // Each part's lines move up to where the lines before them end.
    std::size_t en = salidas[0].usados;
    for (std::size_t p = 1; p <= ultima; ++p) {
      const Salida& s = salidas[p];
      std::memmove(leidas.hashes.data() + en, s.hashes, s.usados * sizeof(std::uint64_t));
      std::memmove(leidas.inicios.data() + en, s.inicios, s.usados * sizeof(std::uint64_t));
      en += s.usados;
    }
    leidas.hashes.resize(en);
    leidas.inicios.resize(en);
  } else {
    // A part had more lines than its share: all are put together anew.
    std::vector<std::uint64_t> hashes, inicios;
    for (std::size_t p = 0; p <= ultima; ++p) {
      const Salida& s = salidas[p];
      hashes.insert(hashes.end(), s.hashes, s.hashes + s.usados);
      hashes.insert(hashes.end(), s.masHashes.begin(), s.masHashes.end());
      inicios.insert(inicios.end(), s.inicios, s.inicios + s.usados);
      inicios.insert(inicios.end(), s.masInicios.begin(), s.masInicios.end());
    }
    leidas.hashes.swap(hashes);
    leidas.inicios.swap(inicios);
  }
  return fines[ultima];
}

}  // namespace

void LeerCitasDelArchivo(TextFile& archivo, const std::string& nombre, CitasDelArchivo& leidas) {
  archivo.Reset();
  std::optional<FinDeParte> fin = LeerEnPartes(archivo, nombre, leidas);
  if (!fin) {
    Salida salida;
    salida.masHashes.swap(leidas.hashes);
    salida.masInicios.swap(leidas.inicios);
    fin = LeerParte(archivo, 0, UINT64_MAX, salida);
    leidas.hashes.swap(salida.masHashes);
    leidas.inicios.swap(salida.masInicios);
  }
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
