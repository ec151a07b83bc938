#include "platform/diag.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "platform/codepage.h"
#include "platform/files.h"

namespace platform {
namespace {

std::mutex g_mutex;
WarningSink g_sink;
std::string g_caption;

// Length of `text` without a two-byte character that the cut left half of.
size_t WholeCharacters(const char* text, size_t len) {
    size_t i = 0;
    while (i < len) {
        size_t n = IsLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
        // In 1023 bytes of two-byte characters, i stops at 1022: the lead byte there has lost its
        // partner.
        if (i + n > len) break;
        i += n;
    }
    return i;
}

}  // namespace

void TraceLog(const char*, const char*, ...) {}

void ShowWarning(const char* format, ...) {
    char buf[1024];
    buf[0] = '\0';
    bool cut = false;
    if (format) {
        va_list args;
        va_start(args, format);
        int n = vsnprintf(buf, sizeof buf, format, args);
        va_end(args);
        if (n < 0) buf[0] = '\0';
        cut = n >= static_cast<int>(sizeof buf);
    }
    size_t len = std::char_traits<char>::length(buf);
    if (cut) len = WholeCharacters(buf, len);  // no half character at the cut
    std::string text(buf, len);

    WarningSink sink;
    std::string caption;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        sink = g_sink;
        caption = g_caption;
    }
    // Called outside the lock: the box runs its own loop and may warn again. The box
    // prints its own line.
    if (sink) {
        sink(caption, text);
        return;
    }
    PrintWarningLine(text, CodePage::CP936);
}

void PrintWarningLine(const std::string& text, CodePage cp) {
    std::string line = ToUtf8(text, cp);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, line.c_str());
    std::fflush(stderr);
}

// A warning that has already copied the old sink still calls that one.
void SetWarningSink(WarningSink sink) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

void SetWarningCaption(const std::string& caption) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_caption = caption;
}

void StartupMark(const char* phase) {
    static const bool on = std::getenv("KRS_STARTUP_TRACE") != nullptr;
    if (!on) return;
    // The process's start in clock ticks since boot (field 22 of /proc/self/stat).
    static const double startMs = [] {
        std::FILE* f = std::fopen("/proc/self/stat", "r");
        if (!f) return 0.0;
        char buf[1024];
        size_t n = std::fread(buf, 1, sizeof buf - 1, f);
        std::fclose(f);
        buf[n] = '\0';
        const char* p = std::strrchr(buf, ')');
        unsigned long long ticks = 0;
        for (int field = 2; p && *p; ++p)
            if (*p == ' ' && ++field == 22) {
                ticks = std::strtoull(p + 1, nullptr, 10);
                break;
            }
        return double(ticks) * 1000.0 / double(sysconf(_SC_CLK_TCK));
    }();
    timespec ts;
    clock_gettime(CLOCK_BOOTTIME, &ts);
    const double now = double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
    // The monotonic clock too, so that a launcher that read it at the exec can time the
    // phases from there (the process's start above has only the kernel's tick).
    timespec mono;
    clock_gettime(CLOCK_MONOTONIC, &mono);
    std::fprintf(stderr, "startup %-12s %7.1f ms (monotonic %.3f)\n", phase, now - startMs,
                 double(mono.tv_sec) * 1000.0 + double(mono.tv_nsec) / 1e6);
}

// The null test comes first because a string_view must not be built from a null pointer.
int FileExists(const char* path) { return path && fs::FileExists(path) ? 1 : 0; }

}  // namespace platform
