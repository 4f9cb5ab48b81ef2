// SPDX-License-Identifier: MIT
#pragma once
// The sync password in the desktop's secret store (the Secret Service, through libsecret), under
// the collection's address, the user and the diary (its DiaryKey), so that each diary's copy
// goes away with that diary's set-up only. It is never written anywhere else.
#include <optional>
#include <string>

// Throws SyncError when there is no secret store or it refuses.
void StorePassword(const std::string& collectionUrl, const std::string& user,
                   const std::string& diary, const std::string& password);
// The diary's own, else one kept for the address and user before passwords were kept by diary;
// nullopt when the store holds none. Throws SyncError when there is no secret store.
std::optional<std::string> LookUpPassword(const std::string& collectionUrl, const std::string& user,
                                          const std::string& diary);
// Forgets the diary's own; with alsoShared, also every other one for the address and user (the
// one kept before passwords were kept by diary among them), for when no other diary's set-up
// names them. No error when there was none. Throws SyncError when there is no secret store.
void ForgetPassword(const std::string& collectionUrl, const std::string& user,
                    const std::string& diary, bool alsoShared);
