#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>

namespace platform::fs {
namespace {

std::atomic<long long> g_failAfter{-1};
std::atomic<unsigned> g_tempCounter{0};

// Works on UTF-8 bytes and folds only A to Z, so characters outside ASCII must match byte for
// byte.
bool SameIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

bool EntryExists(const std::string& native) {
    struct stat st;
    // lstat does not follow links, so a dangling symbolic link still counts as an existing name.
    return lstat(native.c_str(), &st) == 0;
}

// The name in `dir` that equals `name` ignoring case; the smallest one when
// several do, so the choice does not depend on directory order.
bool FindIgnoringCase(const std::string& dir, std::string_view name, std::string& found) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return false;
    bool any = false;
    while (dirent* e = readdir(d)) {
        std::string_view entry(e->d_name);
        // Byte order puts capitals first: of "save" and "Save", "Save" wins. The name is copied
        // because the next readdir may overwrite the entry.
        if (SameIgnoringAsciiCase(entry, name) && (!any || entry < found)) {
            found.assign(entry);
            any = true;
        }
    }
    closedir(d);
    return any;
}

bool StatMapped(std::string_view path, CodePage cp, struct stat& st) {
    std::string native = MapPath(path, cp);
    // stat follows links, so the answer is about the link's target, and a dangling link fails
    // here.
    return !native.empty() && stat(native.c_str(), &st) == 0;
}

// Loops because write may accept fewer bytes than asked or be interrupted by a signal. A failAfter
// of 0 or more simulates a full disk: with size 100 and failAfter 40, 40 bytes are written and the
// next pass fails with ENOSPC.
bool WriteAll(int fd, const uint8_t* data, size_t size, long long failAfter) {
    size_t done = 0;
    while (done < size) {
        size_t chunk = size - done;
        if (failAfter >= 0) {
            if (static_cast<unsigned long long>(failAfter) <= done) {
                errno = ENOSPC;
                return false;
            }
            chunk = std::min<size_t>(chunk, static_cast<size_t>(failAfter) - done);
        }
        ssize_t n = write(fd, data + done, chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    // A limit at or beyond the size is never hit in the loop, yet an armed failure must still fail
    // the call.
    if (failAfter >= 0) {
        errno = ENOSPC;
        return false;
    }
    return true;
}

// The fuzz build writes thousands of throw-away files a second: there the sync, and
// only the sync (never the rename), is skipped.
int SyncFile(int fd) {
#if defined(KRS_FUZZ_NO_SYNC)
    (void)fd;
    return 0;
#else
    return fsync(fd);
#endif
}

void SyncDirectory(const std::string& dir) {
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    SyncFile(fd);
    close(fd);
}

}  // namespace

std::string MapPath(std::string_view path, CodePage cp) {
    // Convert first: in both code pages a trail byte may be 0x5C, which is not a separator.
    std::string utf8 = ToUtf8(path, cp);
    for (char& c : utf8)
        if (c == '\\') c = '/';
    // An exact match wins and spares the folder scans below.
    if (utf8.empty() || EntryExists(utf8)) return utf8;

    std::string out;
    if (utf8[0] == '/') out = "/";
    bool resolving = true;
    size_t pos = 0;
    while (pos < utf8.size()) {
        size_t end = utf8.find('/', pos);
        if (end == std::string::npos) end = utf8.size();
        std::string_view comp(utf8.data() + pos, end - pos);
        pos = end + 1;
        if (comp.empty()) continue;
        if (!out.empty() && out.back() != '/') out += '/';
        // Dot components are copied as they are, and so is everything after the first name that
        // was not found.
        if (comp == "." || comp == ".." || !resolving) {
            out.append(comp);
            continue;
        }
        std::string candidate = out + std::string(comp);
        // The exact spelling is tried before the scan, so "save" is chosen over "Save" when both
        // exist and "save" was asked for.
        if (EntryExists(candidate)) {
            out = std::move(candidate);
            continue;
        }
        std::string found;
        // With a folder "Save2" on disk, "SAVE2\new.sav" becomes "Save2/new.sav": the folder takes
        // its real spelling, the new file keeps the given one.
        if (FindIgnoringCase(out, comp, found)) {
            out += found;
        } else {
            out.append(comp);
            resolving = false;  // nothing below a missing folder can exist
        }
    }
    // The loop drops separators, so a trailing one is put back; AtomicWriteFile relies on it to
    // reject a path without a file name.
    if (utf8.back() == '/' && (out.empty() || out.back() != '/')) out += '/';
    return out;
}

std::string ToEnginePath(std::string_view nativePath, CodePage cp) {
    // Separators first: in code-page bytes a trail byte may be 0x5C.
    std::string utf8(nativePath);
    for (char& c : utf8)
        if (c == '/') c = '\\';
    return FromUtf8(utf8, cp);
}

namespace {

OpenStatus StatusOf(int err) {
    switch (err) {
        case ENOENT:
        case ENOTDIR: return OpenStatus::Missing;
        case EACCES:
        case EPERM: return OpenStatus::Denied;
        case EISDIR:
        case ENXIO:  // a pipe without a reader, a device without its driver
        case ENODEV: return OpenStatus::NotRegular;
        default: return OpenStatus::Failed;
    }
}

// Opens without blocking, then refuses anything but a regular file before it is used
// (and before a "w" mode truncates it). Returns the descriptor, blocking again.
int OpenRegular(const std::string& native, int flags, bool truncate, OpenStatus* status) {
    *status = OpenStatus::Failed;
    if (native.empty()) {
        *status = OpenStatus::Missing;
        return -1;
    }
    int fd;
    do {
        fd = open(native.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *status = StatusOf(errno);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        const int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        *status = OpenStatus::NotRegular;
        errno = EINVAL;
        return -1;
    }
    const int fl = fcntl(fd, F_GETFL);
    if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    if (truncate && ftruncate(fd, 0) != 0) {
        const int err = errno;
        close(fd);
        *status = StatusOf(err);
        errno = err;
        return -1;
    }
    *status = OpenStatus::Ok;
    return fd;
}

FILE* OpenMapped(const std::string& native, const char* mode, OpenStatus* status) {
    OpenStatus local;
    if (!status) status = &local;
    *status = OpenStatus::Failed;
    if (!mode || !*mode) {
        errno = EINVAL;
        return nullptr;
    }
    const bool plus = std::strchr(mode, '+') != nullptr;
    int flags = 0;
    bool truncate = false;
    switch (mode[0]) {
        case 'r': flags = plus ? O_RDWR : O_RDONLY; break;
        case 'w':
            flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT;
            truncate = true;
            break;
        case 'a': flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND; break;
        default: errno = EINVAL; return nullptr;
    }
    if (std::strchr(mode, 'x')) flags |= O_EXCL;
    const int fd = OpenRegular(native, flags, truncate, status);
    if (fd < 0) return nullptr;
    // fdopen never truncates; the mode only tells it how the stream is used.
    std::string streamMode(1, mode[0]);
    if (plus) streamMode += '+';
    streamMode += 'b';
    FILE* fp = fdopen(fd, streamMode.c_str());
    if (!fp) {
        const int err = errno;
        close(fd);
        errno = err;
        *status = OpenStatus::Failed;
    }
    return fp;
}

OpenStatus ReadMapped(const std::string& native, std::vector<uint8_t>& out, size_t maxBytes) {
    out.clear();
    OpenStatus status;
    const int fd = OpenRegular(native, O_RDONLY, false, &status);
    if (fd < 0) return status;
    struct stat st;
    if (fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) {
        close(fd);
        errno = EFBIG;
        return OpenStatus::Failed;
    }
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 || out.size() + static_cast<size_t>(n) > maxBytes) {  // n > 0: it grew while being read
            const int err = n < 0 ? errno : EFBIG;
            close(fd);
            out.clear();
            errno = err;
            return OpenStatus::Failed;
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    close(fd);
    return OpenStatus::Ok;
}

}  // namespace

FILE* OpenFile(std::string_view path, const char* mode, CodePage cp) { return OpenFile(path, mode, nullptr, cp); }

FILE* OpenFile(std::string_view path, const char* mode, OpenStatus* status, CodePage cp) {
    return OpenMapped(MapPath(path, cp), mode, status);
}

FILE* OpenNativeFile(const std::string& nativePath, const char* mode, OpenStatus* status) {
    return OpenMapped(nativePath, mode, status);
}

bool FileExists(std::string_view path, CodePage cp) {
    struct stat st;
    return StatMapped(path, cp, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view path, CodePage cp) {
    struct stat st;
    return StatMapped(path, cp, st) && S_ISDIR(st.st_mode);
}

bool CreateDirectory(std::string_view path, CodePage cp) {
    std::string native = MapPath(path, cp);
    if (native.empty()) return false;
    if (mkdir(native.c_str(), 0777) == 0) return true;
    struct stat st;
    // EEXIST is also reported for a plain file of that name, so the type is checked. Missing
    // parent folders are not created and make the call fail.
    return errno == EEXIST && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ClearReadOnly(std::string_view path, CodePage cp) {
    std::string native = MapPath(path, cp);
    struct stat st;
    if (native.empty() || stat(native.c_str(), &st) != 0) return false;
    if (st.st_mode & S_IWUSR) return true;
    // Adds only the owner's write bit: 0444 becomes 0644.
    return chmod(native.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

bool RemoveFile(std::string_view path, CodePage cp) {
    std::string native = MapPath(path, cp);
    return !native.empty() && unlink(native.c_str()) == 0;
}

// The target is mapped too, so an existing file that differs only in case is replaced and its
// spelling on disk stays.
bool RenameFile(std::string_view from, std::string_view to, CodePage cp) {
    std::string src = MapPath(from, cp);
    std::string dst = MapPath(to, cp);
    return !src.empty() && !dst.empty() && rename(src.c_str(), dst.c_str()) == 0;
}

namespace {

// Where a write to `path` must land: through every symbolic link to the file it names
// (which need not exist yet), so a linked file is updated rather than replaced by a
// file of its own. Relative link targets count from the link's folder.
std::string ResolveLinks(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return path;
        target.resize(static_cast<size_t>(n));
        if (target[0] != '/') {
            const size_t slash = path.rfind('/');
            if (slash != std::string::npos) target = path.substr(0, slash + 1) + target;
        }
        path = std::move(target);
    }
    return std::string();  // a loop of links: nothing to write to
}

// Temporaries are named ".<base>.tmp<pid>.<n>"; the pid of the digits that follow the
// prefix, or 0 when the name is not one of ours.
pid_t TemporaryOwner(std::string_view name, std::string_view prefix) {
    if (name.substr(0, prefix.size()) != prefix) return 0;
    name.remove_prefix(prefix.size());
    const size_t dot = name.find('.');
    if (dot == 0 || dot == std::string_view::npos || dot + 1 >= name.size()) return 0;
    long long pid = 0;
    for (size_t i = 0; i < name.size(); ++i) {
        if (i == dot) continue;
        if (name[i] < '0' || name[i] > '9') return 0;
        if (i < dot) {
            pid = pid * 10 + (name[i] - '0');
            if (pid > INT_MAX) return 0;
        }
    }
    return static_cast<pid_t>(pid);
}

// A writer killed during its write leaves its temporary behind; the next write of the
// same target removes those whose writer no longer runs.
void RemoveStaleTemporaries(const std::string& dir, const std::string& prefix) {
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* e = readdir(d)) {
        const pid_t owner = TemporaryOwner(e->d_name, prefix);
        if (owner <= 0 || owner == getpid()) continue;
        if (kill(owner, 0) == 0 || errno != ESRCH) continue;  // still running (or not ours to ask)
        stale.emplace_back(e->d_name);
    }
    closedir(d);
    for (const std::string& name : stale) {
        struct stat st;
        const std::string full = dir + name;
        if (lstat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode)) unlink(full.c_str());
    }
}

}  // namespace

bool AtomicWriteFile(std::string_view path, const void* data, size_t size, CodePage cp) {
    long long failAfter = g_failAfter.exchange(-1);
    if (!data && size > 0) return false;
    std::string target = MapPath(path, cp);
    if (target.empty() || target.back() == '/') return false;
    target = ResolveLinks(std::move(target));
    if (target.empty()) return false;
    size_t slash = target.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    if (base.empty()) return false;

    struct stat old;
    bool hadOld = stat(target.c_str(), &old) == 0;
    if (hadOld && !S_ISREG(old.st_mode)) return false;  // a folder, a pipe, a device: never replaced

    const std::string prefix = "." + base + ".tmp";
    RemoveStaleTemporaries(dir, prefix);
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = dir + prefix + std::to_string(getpid()) + "." + std::to_string(g_tempCounter++);
        fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    bool ok = true;
    // The new file keeps the old one's permissions, but stays readable and writable
    // by its owner: the game must read back what it writes.
    if (hadOld) fchmod(fd, (old.st_mode & 07777) | S_IRUSR | S_IWUSR);
    ok = WriteAll(fd, static_cast<const uint8_t*>(data), size, failAfter) && SyncFile(fd) == 0;
    if (close(fd) != 0) ok = false;
    if (ok && rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        int saved = errno;
        unlink(temp.c_str());
        errno = saved;
        return false;
    }
    SyncDirectory(dir);
    return true;
}

bool ReadWholeFile(std::string_view path, std::vector<uint8_t>& out, CodePage cp) {
    return ReadRegularFile(path, out, static_cast<size_t>(-1), cp) == OpenStatus::Ok;
}

OpenStatus ReadRegularFile(std::string_view path, std::vector<uint8_t>& out, size_t maxBytes, CodePage cp) {
    return ReadMapped(MapPath(path, cp), out, maxBytes);
}

OpenStatus ReadNativeRegularFile(const std::string& nativePath, std::vector<uint8_t>& out, size_t maxBytes) {
    return ReadMapped(nativePath, out, maxBytes);
}

std::string GetCurrentDirectory() {
    std::string buf(PATH_MAX, '\0');
    for (;;) {
        if (getcwd(buf.data(), buf.size())) {
            buf.resize(std::char_traits<char>::length(buf.data()));
            return buf;
        }
        // ERANGE means the buffer was too small, so it is doubled; any other error gives an empty
        // string.
        if (errno != ERANGE) return std::string();
        buf.resize(buf.size() * 2);
    }
}

// Takes a native path and skips MapPath, so case must match. The change is process-wide and moves
// the base of every relative path.
bool SetCurrentDirectory(std::string_view nativePath) { return chdir(std::string(nativePath).c_str()) == 0; }

void InjectWriteFailureAfter(long long bytes) { g_failAfter.store(bytes < 0 ? -1 : bytes); }

}  // namespace platform::fs
