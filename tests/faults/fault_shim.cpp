// Test-only fault shim. The programs' copies in tests/faults are linked with
// -Wl,--wrap=malloc,--wrap=calloc,--wrap=realloc,--wrap=close, so every
// allocation that the programs' own code makes (and none that the C or C++
// library makes for itself) and its closing of standard output come through
// here. With NUMEX_FAIL_ALLOCATION=k in the environment, the k-th allocation
// returns a null pointer, as when memory runs out there; with
// NUMEX_FAIL_CLOSE set, the close of standard output closes it and then
// reports EIO, as a network file system may at close. Everything else is passed on. Counting stops when the program
// exits, so that allocations of an instrumented build's exit handlers (gcov
// writing its counts) are never failed.
#include <cerrno>
#include <cstddef>
#include <cstdlib>

extern "C" {
void* __real_malloc(std::size_t size);
void* __real_calloc(std::size_t count, std::size_t size);
void* __real_realloc(void* block, std::size_t size);
int __real_close(int fd);
}

namespace {

bool exiting = false;

// Registered before main, so it runs before any exit handler registered
// earlier (exit runs them in reverse order) and before static destructors.
struct StopAtExit {
    StopAtExit()
    {
        std::atexit([] { exiting = true; });
    }
} stop_at_exit;

bool fails_now()
{
    if (exiting) {
        return false;
    }
    static long count = 0;
    static long fail_at = -1;
    if (fail_at < 0) {
        const char* setting = std::getenv("NUMEX_FAIL_ALLOCATION");
        fail_at = setting != nullptr ? std::strtol(setting, nullptr, 10) : 0;
    }
    return ++count == fail_at;
}

} // namespace

extern "C" {

void* __wrap_malloc(std::size_t size)
{
    return fails_now() ? nullptr : __real_malloc(size);
}

void* __wrap_calloc(std::size_t count, std::size_t size)
{
    return fails_now() ? nullptr : __real_calloc(count, size);
}

void* __wrap_realloc(void* block, std::size_t size)
{
    return fails_now() ? nullptr : __real_realloc(block, size);
}

int __wrap_close(int fd)
{
    int closed = __real_close(fd);
    if (fd == 1 && std::getenv("NUMEX_FAIL_CLOSE") != nullptr) {
        errno = EIO;
        return -1;
    }
    return closed;
}
}
