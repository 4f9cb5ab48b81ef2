// SPDX-License-Identifier: MIT
#pragma once
// The text files' plain byte work on descriptors: reads to the end, whole writes (at the position
// or at an offset), syncs, room taken ahead, the repair of a failed in-place write. Every call
// goes through the fault seam (FileCalls.h).
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

// The size of a read, and of a piece of an in-place write.
inline constexpr std::size_t kBufferSize = 64 * 1024;

std::size_t ReadSome(int fd, char* into, std::size_t size);
// Reads the rest of the file into bytes, from its first free position on.
void ReadToEnd(int fd, std::string& bytes);
// In pieces of at most chunk bytes: an in-place write goes in small ones, so that what a death
// half-way leaves is repaired at the next start; a new file beside the old one in large ones.
void WriteAll(int fd, std::string_view bytes, std::size_t chunk = kBufferSize);
// Writes bytes at an offset of the file, which keeps its position, chunk bytes at a time.
void WriteAllAt(int fd, std::string_view bytes, off_t at, std::size_t chunk);
void Sync(int fd);
// Makes a rename durable. The new content is already in place, so a failure here is not one of
// the write.
void SyncDirectory(const std::string& directory);
// Takes the room for size bytes without changing the file, so that no later write of them can
// find the disk full. A file system that cannot reserve space is written all the same.
void Allocate(int fd, off_t size);
// Writes old over the whole file, without the fault seam: the repair of a failed write.
bool WriteBack(int fd, const std::string& old) noexcept;
