// The few system calls the reader and the writer make, for POSIX systems,
// Windows and the browser (platform.cpp). Everything above this layer works
// on descriptors and byte counts only.
#ifndef NUMEX_PLATFORM_H
#define NUMEX_PLATFORM_H

#include <cstddef>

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

} // namespace numex::platform

#endif
