// platform: reading, writing and closing a descriptor on POSIX systems,
// Windows and in the browser.
//
// POSIX. A terminal or pipe may have been left non-blocking (O_NONBLOCK) by
// another program sharing it; a read or write then fails with EAGAIN when
// nothing is ready, which is not an error of the input or the output. The
// descriptor is waited for with poll and the call is made again. The flags
// themselves are left alone: they belong to the open file that the shell
// and every other program on the terminal share.
//
// Windows. The C runtime's _read and _write keep text mode: line ends are
// written as CR LF and Ctrl-Z (0x1A) typed at the console ends the input.
// A program started by a double-click has a console window of its own,
// which Windows closes as the program ends: there the program asks for
// Enter first, on the console itself, so its bytes on standard output are
// the same as anywhere else.
//
// Browser (NUMEX_BROWSER, an Emscripten build with ASYNCIFY). Standard input
// comes from the page. Bytes the page has at hand (the next line of a whole
// input, a line already typed) are taken at once; only when it has none does
// the read hook await a promise, which suspends the program until a line is
// typed, and resumes it with those bytes. A suspension unwinds and rewinds
// the whole stack, so a large input read a line at a time without one runs
// at the native program's pace. Output goes to the page as it is written.
#include "platform.h"

#include "text.h"

#include <cerrno>
#include <climits>
#include <cstdio>

#if defined(NUMEX_BROWSER)
#include <emscripten.h>
#elif defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace numex::platform {

bool console_made_for_program(unsigned long console_processes, bool input_is_console, bool output_is_console)
{
    return console_processes == 1 && input_is_console && output_is_console;
}

#if defined(NUMEX_BROWSER)

// The page's Module.numexReadNow(count) gives a Uint8Array of at most
// `count` bytes, or null at the end of the input, when it has them at hand,
// and undefined when the program must wait: then Module.numexRead(count)
// resolves to the same. An empty array is the end of the input too.
EM_JS(int, numex_browser_read_now, (char* into, int count), {
    const chunk = Module.numexReadNow(count);
    if (chunk === undefined) {
        return -1;
    }
    if (!chunk || chunk.length === 0) {
        return 0;
    }
    const size = Math.min(chunk.length, count);
    HEAPU8.set(chunk.subarray(0, size), into);
    return size;
});

EM_ASYNC_JS(int, numex_browser_read, (char* into, int count), {
    const chunk = await Module.numexRead(count);
    if (!chunk || chunk.length === 0) {
        return 0;
    }
    const size = Math.min(chunk.length, count);
    HEAPU8.set(chunk.subarray(0, size), into);
    return size;
});

// A copy, since the memory's view is replaced when memory grows.
EM_JS(void, numex_browser_write, (int fd, const char* from, int count), {
    Module.numexWrite(fd, HEAPU8.slice(from, from + count));
});

std::ptrdiff_t read_some(int, char* into, std::size_t count)
{
    const int most = count > INT_MAX ? INT_MAX : static_cast<int>(count);
    const int now = numex_browser_read_now(into, most);
    return now >= 0 ? now : numex_browser_read(into, most);
}

int write_all(int fd, const char* from, std::size_t count)
{
    numex_browser_write(fd, from, static_cast<int>(count));
    return 0;
}

int close_output(int)
{
    return 0;
}

// The page's Module.numexFile(name) gives the bytes of the file it offers
// by that name (a Uint8Array), or null when it offers none; this copies at
// most `count` of them from `offset` and returns how many, or -1.
EM_JS(int, numex_browser_file_read, (const char* path, double offset, char* into, int count), {
    let name = "";
    for (let at = path; HEAPU8[at] !== 0; at++) {
        name += String.fromCharCode(HEAPU8[at]);
    }
    const file = Module.numexFile ? Module.numexFile(name) : null;
    if (!file) {
        return -1;
    }
    const chunk = file.subarray(offset, offset + count);
    HEAPU8.set(chunk, into);
    return chunk.length;
});

int read_file(const char* path, Text& into)
{
    char block[65536];
    double offset = 0;
    for (;;) {
        int got = numex_browser_file_read(path, offset, block, static_cast<int>(sizeof block));
        if (got < 0) {
            return ENOENT;
        }
        if (got == 0) {
            return into.failed() ? ENOMEM : 0;
        }
        into.append(block, static_cast<std::size_t>(got));
        offset += got;
    }
}

void hold_console_window() {}

#elif defined(_WIN32)

std::ptrdiff_t read_some(int fd, char* into, std::size_t count)
{
    return _read(fd, into, count > INT_MAX ? INT_MAX : static_cast<unsigned>(count));
}

int write_all(int fd, const char* from, std::size_t count)
{
    while (count > 0) {
        int put = _write(fd, from, count > INT_MAX ? INT_MAX : static_cast<unsigned>(count));
        if (put < 0) {
            return -1;
        }
        from += put;
        count -= static_cast<std::size_t>(put);
    }
    return 0;
}

int close_output(int fd)
{
    return _close(fd);
}

void hold_console_window()
{
    DWORD processes[2];
    DWORD mode = 0;
    const bool input_is_console = GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
    const bool output_is_console = GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) != 0;
    if (!console_made_for_program(GetConsoleProcessList(processes, 2), input_is_console, output_is_console)) {
        return;
    }
    HANDLE screen = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    HANDLE keyboard = CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr);
    if (screen != INVALID_HANDLE_VALUE && keyboard != INVALID_HANDLE_VALUE) {
        static const wchar_t said[] = L"\nPress Enter to close this window.";
        DWORD written = 0;
        WriteConsoleW(screen, said, static_cast<DWORD>(sizeof said / sizeof said[0] - 1), &written, nullptr);
        // Keys typed ahead (an extra Enter after the last answer) must not
        // close the window at once.
        FlushConsoleInputBuffer(keyboard);
        wchar_t line[64];
        DWORD got = 0;
        bool ended = false;
        while (!ended && ReadConsoleW(keyboard, line, 64, &got, nullptr) && got > 0) {
            for (DWORD i = 0; i < got; i++) {
                ended = ended || line[i] == L'\r' || line[i] == L'\n';
            }
        }
    }
    if (screen != INVALID_HANDLE_VALUE) {
        CloseHandle(screen);
    }
    if (keyboard != INVALID_HANDLE_VALUE) {
        CloseHandle(keyboard);
    }
}

#else

namespace {

bool would_block(int error)
{
#if EAGAIN == EWOULDBLOCK
    return error == EAGAIN;
#else
    return error == EAGAIN || error == EWOULDBLOCK;
#endif
}

// Waits until `fd` is ready for `events`. Returns 0, also when poll reports
// an error condition on the descriptor (the next read or write gives its
// reason), or -1 when poll itself fails.
int wait_until_ready(int fd, short events)
{
    pollfd ready = {fd, events, 0};
    return ::poll(&ready, 1, -1) < 0 ? -1 : 0;
}

} // namespace

std::ptrdiff_t read_some(int fd, char* into, std::size_t count)
{
    for (;;) {
        ssize_t got = ::read(fd, into, count);
        if (got >= 0) {
            return got;
        }
        if (would_block(errno)) {
            if (wait_until_ready(fd, POLLIN) != 0) {
                return -1;
            }
        } else if (errno != EINTR) {
            return -1;
        }
    }
}

int write_all(int fd, const char* from, std::size_t count)
{
    while (count > 0) {
        ssize_t put = ::write(fd, from, count);
        if (put >= 0) {
            from += put;
            count -= static_cast<std::size_t>(put);
        } else if (would_block(errno)) {
            if (wait_until_ready(fd, POLLOUT) != 0) {
                return -1;
            }
        } else if (errno != EINTR) {
            return -1;
        }
    }
    return 0;
}

int close_output(int fd)
{
    return ::close(fd);
}

void hold_console_window() {}

#endif

#if !defined(NUMEX_BROWSER)

int read_file(const char* path, Text& into)
{
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return errno;
    }
    char block[65536];
    std::size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        into.append(block, got);
    }
    int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    return error != 0 ? error : (into.failed() ? ENOMEM : 0);
}

#endif

} // namespace numex::platform
