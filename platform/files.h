// Paths in the engine's form ("Save2\\save_001.sav": code-page bytes, backslashes,
// any case) mapped onto the file system: code page to UTF-8, '\\' to '/', each
// component matched case-insensitively against what exists, kept as given when new.
// Relative paths are relative to the process's current directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"

namespace platform::fs {

// The native (UTF-8) path for an engine path.
std::string MapPath(std::string_view path, CodePage cp = CodePage::CP936);

// The reverse: a native (UTF-8) path as an engine path, in code-page bytes with
// backslashes, for code that keeps a path (the start directory) and later opens
// through MapPath. Characters the code page lacks become '?'.
std::string ToEnginePath(std::string_view nativePath, CodePage cp = CodePage::CP936);

// How opening a file by name went.
enum class OpenStatus {
    Ok,
    Missing,     // nothing of that name (or a folder on the way is missing)
    NotRegular,  // a folder, a named pipe, a device or a socket: never opened for use
    Denied,      // there, but the permissions keep it from this process
    Failed,      // any other failure (too many open files, I/O error, ...)
};

// fopen on the mapped path, with the modes of fopen ("rb", "wb", "r+b", "ab", ...).
// The file is opened without blocking (a named pipe cannot hang the caller) and
// refused unless it is a regular file; "w" truncates only a regular file.
FILE* OpenFile(std::string_view path, const char* mode, CodePage cp = CodePage::CP936);
FILE* OpenFile(std::string_view path, const char* mode, OpenStatus* status, CodePage cp = CodePage::CP936);
// The same for a native (UTF-8) path, for the tools.
FILE* OpenNativeFile(const std::string& nativePath, const char* mode, OpenStatus* status = nullptr);

// True when the path exists and is not a directory.
bool FileExists(std::string_view path, CodePage cp = CodePage::CP936);
bool DirectoryExists(std::string_view path, CodePage cp = CodePage::CP936);
// Creates one directory; true when it exists afterwards (an existing one is fine).
bool CreateDirectory(std::string_view path, CodePage cp = CodePage::CP936);
// Makes the file writable by its owner; true when it is writable afterwards.
bool ClearReadOnly(std::string_view path, CodePage cp = CodePage::CP936);
bool RemoveFile(std::string_view path, CodePage cp = CodePage::CP936);
// Renames (replacing the target); both are engine paths.
bool RenameFile(std::string_view from, std::string_view to, CodePage cp = CodePage::CP936);

// Writes the whole file through a temporary file in the same folder, flushed to
// disk and renamed over the target, so the old file survives any failure.
bool AtomicWriteFile(std::string_view path, const void* data, size_t size, CodePage cp = CodePage::CP936);
bool ReadWholeFile(std::string_view path, std::vector<uint8_t>& out, CodePage cp = CodePage::CP936);
// Reads a regular file of at most `maxBytes` bytes; anything else is refused unread
// (a longer file reports Failed with errno EFBIG, `out` empty).
OpenStatus ReadRegularFile(std::string_view path, std::vector<uint8_t>& out, size_t maxBytes,
                           CodePage cp = CodePage::CP936);
OpenStatus ReadNativeRegularFile(const std::string& nativePath, std::vector<uint8_t>& out, size_t maxBytes);

// The process's current directory (native UTF-8), and changing it.
std::string GetCurrentDirectory();
bool SetCurrentDirectory(std::string_view nativePath);

// Test hook: makes the next AtomicWriteFile fail after writing `bytes` bytes of
// its temporary file (as a full disk would); -1 turns it off.
void InjectWriteFailureAfter(long long bytes);

}  // namespace platform::fs
