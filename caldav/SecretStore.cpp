// SPDX-License-Identifier: MIT
#include "caldav/SecretStore.h"

#include <libsecret/secret.h>

#include <memory>

#include "caldav/SyncError.h"

namespace {

// Keeps sync passwords in the desktop's secret store through libsecret's blocking calls. The
// schema names the attributes by which storing, looking up and clearing find an item, so the three
// must pass the same names. A GError that comes back goes through Fail, which frees it and throws
// SyncError, so callers see no libsecret type.
const SecretSchema* Schema() {
  // With SECRET_SCHEMA_NONE libsecret matches the schema's name too, so under another name the
  // passwords stored so far would not be found. The null name ends the attribute list.
  static const SecretSchema schema = {"org.example.MiTarvel.CalDAV",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {"url", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"user", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"diary", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

struct ErrorFree {
  void operator()(GError* e) const { g_error_free(e); }
};

// Takes ownership of raw, which may be null. The message is copied into the exception before
// unwinding frees the GError.
[[noreturn]] void Fail(GError* raw) {
  const std::unique_ptr<GError, ErrorFree> error(raw);
  throw SyncError(std::string("no hay almacén de contraseñas del escritorio (Secret Service): ") +
                  (error && error->message ? error->message : "sin respuesta"));
}

}  // namespace

void StorePassword(const std::string& collectionUrl, const std::string& user,
                   const std::string& diary, const std::string& password) {
  GError* error = nullptr;
  const std::string label = "Mi Tarvel: " + user + " en " + collectionUrl;
  // Storing under attributes an item already has replaces that item's password. The name and value
  // pairs need the closing nullptr, as the call takes a variable argument list.
  const gboolean stored = secret_password_store_sync(
      Schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr, &error, "url",
      collectionUrl.c_str(), "user", user.c_str(), "diary", diary.c_str(), nullptr);
  if (!stored || error) Fail(error);
}

namespace {

// Takes ownership of found and returns a copy; null without an error means no match, not a
// failure.
std::optional<std::string> Found(gchar* found, GError* error) {
  if (error) Fail(error);
  if (!found) return std::nullopt;
  std::string password = found;
  secret_password_free(found);
  return password;
}

}  // namespace

std::optional<std::string> LookUpPassword(const std::string& collectionUrl, const std::string& user,
                                          const std::string& diary) {
  GError* error = nullptr;
  gchar* found =
      secret_password_lookup_sync(Schema(), nullptr, &error, "url", collectionUrl.c_str(), "user",
                                  user.c_str(), "diary", diary.c_str(), nullptr);
  // Found throws on an error, so error is still null when the second search gets it, as GLib
  // requires.
  if (auto password = Found(found, error)) return password;
  // A set-up of an earlier release kept it for the address and the user alone.
  found = secret_password_lookup_sync(Schema(), nullptr, &error, "url", collectionUrl.c_str(),
                                      "user", user.c_str(), nullptr);
  return Found(found, error);
}

void ForgetPassword(const std::string& collectionUrl, const std::string& user,
                    const std::string& diary, bool alsoShared) {
  GError* error = nullptr;
  // Leaving diary out widens the match: with items for diaries A and B at one address and user,
  // this clears both, the other branch just the given diary's.
  if (alsoShared)
    secret_password_clear_sync(Schema(), nullptr, &error, "url", collectionUrl.c_str(), "user",
                               user.c_str(), nullptr);
  else
    secret_password_clear_sync(Schema(), nullptr, &error, "url", collectionUrl.c_str(), "user",
                               user.c_str(), "diary", diary.c_str(), nullptr);
  // The call's own result is not looked at: false without an error means nothing matched.
  if (error) Fail(error);
}
