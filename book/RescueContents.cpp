// SPDX-License-Identifier: MIT
#include "book/RescueContents.h"

namespace {

// Joins the text a window holds with the unread part kept from a load; an inactive, absent or
// empty kept part counts as nothing to add.
const std::string* KeptBytes(const KeptPart& noLeido) {
  return noLeido.active && noLeido.bytes && !noLeido.bytes->empty() ? &*noLeido.bytes : nullptr;
}

}  // namespace

std::string NotesForRescue(const std::string& texto, const KeptPart& noLeido) {
  const std::string* resto = KeptBytes(noLeido);
  if (!resto) return texto;
  std::string contenido = texto;
  // Only CR LF counts as a line end here: a text that ends in a bare LF still gets a CR LF.
  if (!contenido.empty() && !contenido.ends_with("\r\n")) contenido += "\r\n";
  return contenido + *resto;
}

std::string AppointmentsForRescue(const TStrings& futuras, const KeptPart& noLeido) {
  std::string contenido;
  contenido.reserve(futuras.ByteCount() + 2 * static_cast<std::size_t>(futuras.Count()));
  for (int i = 0; i < futuras.Count(); ++i) {
    contenido += futuras.Get(i);
    contenido += "\r\n";
  }
  if (const std::string* resto = KeptBytes(noLeido)) contenido += *resto;
  return contenido;
}
