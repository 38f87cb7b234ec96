// The few system calls the reader and the writer make, for POSIX systems,
// Windows and the browser (platform.cpp). Everything above this layer works
// on descriptors and byte counts only.
#ifndef NUMEX_PLATFORM_H
#define NUMEX_PLATFORM_H

#include <cstddef>

namespace numex {
class Text;
}

namespace numex::platform {

// Reads at most `count` bytes of `fd` into `into`. Returns the number read,
// 0 at the end of the input, or -1 with errno set. An interrupted read is
// retried, and a descriptor left non-blocking is waited for (poll) rather
// than reported as "Resource temporarily unavailable"; its flags are never
// changed, since the shell and other programs share them.
std::ptrdiff_t read_some(int fd, char* into, std::size_t count);

// Writes all `count` bytes to `fd`, waiting for a non-blocking descriptor
// and retrying interrupted or partial writes. Returns 0, or -1 with errno set.
int write_all(int fd, const char* from, std::size_t count);

// Closes `fd`; returns 0, or -1 with errno set (a file system may report a
// failed write only here).
int close_output(int fd);

// Appends the whole of file `path` to `into` (in the browser, the file the
// page gives by that name). Returns 0, or the errno of the failure (ENOMEM
// when `into` could not hold it).
int read_file(const char* path, Text& into);

// Whether the program's console window was made for it alone, as Windows
// makes one for a program started by a double-click: the console's
// processes are the program only, and both standard input and standard
// output are that console. Started from a shell (whose process shares the
// console), with either stream redirected, or with no console, it was not.
bool console_made_for_program(unsigned long console_processes, bool input_is_console, bool output_is_console);

// On Windows, when the console was made for the program alone, says "Press
// Enter to close this window." on the console (not on standard output) and
// waits for Enter, so that the window does not close with the result in it
// before it is read. Elsewhere, and in every other case, it does nothing.
void hold_console_window();

} // namespace numex::platform

#endif
