// SPDX-License-Identifier: MIT
#pragma once
// The sync password in the desktop's secret store (the Secret Service, through libsecret), under
// the collection's address and the user. It is never written anywhere else.
#include <optional>
#include <string>

// Throws SyncError when there is no secret store or it refuses.
void StorePassword(const std::string& collectionUrl, const std::string& user,
                   const std::string& password);
// nullopt when the store holds none. Throws SyncError when there is no secret store.
std::optional<std::string> LookUpPassword(const std::string& collectionUrl,
                                          const std::string& user);
// Forgets it; no error when there was none. Throws SyncError when there is no secret store.
void ForgetPassword(const std::string& collectionUrl, const std::string& user);
