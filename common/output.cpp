// output: standard output and standard error, written so that a failure
// is never reported as success.
//
// A write that does not arrive (a full disk, a closed descriptor, a pipe
// whose reader has gone while SIGPIPE is ignored) is a failure of the run:
// finish_output turns it into exit status 1 with the system's reason. The
// programs' formatted text is collected here, not in stdio, so that every
// write(2) is this module's own: its reason is kept exactly, and a
// non-blocking terminal or pipe is waited for (platform.cpp) instead of
// losing the rest of the output.
//
// Standard output is buffered and flushed before every wait for input
// (console_io.cpp), before anything goes to standard error, and at the end;
// so the prompts are on the screen before the program waits, and on a shared
// terminal or pipe an error line or a trace comes after what preceded it.
#include "output.h"

#include "platform.h"
#include "text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

namespace numex {

namespace {

constexpr int kOutput = 1;
constexpr int kErrors = 2;

// The largest piece one print or trace call writes.
constexpr std::size_t kMaxPiece = 4096;

char buffer[65536];
std::size_t used = 0;

// Whether standard output has failed in this run, and the reason the first
// time it did; whether a write to standard error has failed.
bool output_failed = false;
int output_errno = 0;
bool errors_failed = false;

// In a checked run, where standard output and the trace are kept instead.
Text* output_kept = nullptr;
Text* trace_kept = nullptr;

void write_errors(const char* piece, std::size_t size)
{
    if (platform::write_all(kErrors, piece, size) != 0) {
        errors_failed = true;
    }
}

std::size_t written(int formatted, std::size_t room)
{
    return std::min(static_cast<std::size_t>(std::max(formatted, 0)), room - 1);
}

} // namespace

void keep_output(Text* output, Text* trace)
{
    flush_output();
    output_kept = output;
    trace_kept = trace;
}

void flush_output()
{
    if (output_kept != nullptr) {
        output_kept->append(buffer, used);
    } else if (used > 0 && !output_failed && platform::write_all(kOutput, buffer, used) != 0) {
        output_failed = true;
        output_errno = errno;
    }
    used = 0;
}

void print(const char* format, ...)
{
    if (sizeof buffer - used < kMaxPiece) {
        flush_output();
    }
    va_list arguments;
    va_start(arguments, format);
    int formatted = std::vsnprintf(buffer + used, kMaxPiece, format, arguments);
    va_end(arguments);
    used += written(formatted, kMaxPiece);
}

void put_text(const char* text)
{
    std::size_t size = std::strlen(text);
    while (size > 0) {
        if (used == sizeof buffer) {
            flush_output();
        }
        std::size_t piece = std::min(size, sizeof buffer - used);
        std::memcpy(buffer + used, text, piece);
        used += piece;
        text += piece;
        size -= piece;
    }
}

void put_line(const char* text)
{
    put_text(text);
    put_text("\n");
}

void trace(const char* format, ...)
{
    flush_output();
    char piece[kMaxPiece];
    va_list arguments;
    va_start(arguments, format);
    int formatted = std::vsnprintf(piece, sizeof piece, format, arguments);
    va_end(arguments);
    if (trace_kept != nullptr) {
        trace_kept->append(piece, written(formatted, sizeof piece));
    } else {
        write_errors(piece, written(formatted, sizeof piece));
    }
}

#ifndef NUMEX_WITHOUT_CHECK
bool keeping_bounds()
{
    return trace_kept != nullptr;
}
#endif

void trace_bounds(const double* bounds, int count)
{
    if (trace_kept == nullptr) {
        return;
    }
    trace_kept->append("#~");
    for (int i = 0; i < count; i++) {
        trace_kept->printf(" %.3g", bounds[i]);
    }
    trace_kept->append("\n");
}

int fail(const char* program, const char* format, ...)
{
    char message[kMaxPiece];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    // Straight to standard error, even while a checked run keeps its trace.
    flush_output();
    char line[kMaxPiece];
    write_errors(line, written(std::snprintf(line, sizeof line, "%s: %s\n", program, message), sizeof line));
    return 1;
}

int finish_output(const char* program, int status)
{
    flush_output();
    // Before standard output is closed, which would hide that it is the console.
    platform::hold_console_window();
    if (platform::close_output(kOutput) != 0 && !output_failed) {
        output_failed = true;
        output_errno = errno;
    }
    if (output_failed && status == 0) {
        trace("%s: cannot write output: %s\n", program, std::strerror(output_errno));
        status = 1;
    }
    if (errors_failed && status == 0) {
        status = 1;
    }
    output_failed = false;
    output_errno = 0;
    errors_failed = false;
    return status;
}

double printable(double value)
{
    return std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : value;
}

} // namespace numex
