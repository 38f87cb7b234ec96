// console_io: how the three programs read numbers, read their command line
// and make sure their output arrived.
//
// Input. A token is a maximal run of bytes that are not white space (space,
// \t, \n, \v, \f, \r: isspace in the C locale, which no program changes). A
// token is a number exactly when the C library's conversion for its field
// reads every byte of it: strtod for a double, strtof for a float, strtol in
// base 10 for a whole number. The value is that conversion's, correctly
// rounded, so it is the value "%lf", "%f" or "%d" gave for the same token. A
// token with anything left over ("3.0" for a whole number, "1,5", "1e") is an
// error, never a partial read.
//
// Most tokens of a large matrix are plain decimals, and strtod spends more time
// on them than the rest of eigpair's run. For a token made only of digits, '.',
// 'e', 'E' and signs (not a leading '+'), std::from_chars gives the same
// correctly rounded value much faster; whatever it does not read whole
// (out-of-range results, hexadecimal, inf and nan, a leading '+', malformed
// text) goes to the C library, whose verdict and value then stand.
//
// The reader takes standard input in blocks with one read(2) each, which
// returns what a terminal or pipe has ready: a line typed at a terminal is
// seen as soon as it ends, and no more is waited for than the token needed.
// A token cut by the end of a block is moved to the front and completed by
// the next block; only a single token longer than the block grows the buffer,
// so memory stays one block whatever the size of the input.
//
// Output. The C library reports a failed write only through the stream's
// error flag and a later flush or close; a program that returns without
// looking reports success for output that never arrived (a full disk, a
// closed standard output, a pipe whose reader has gone). finish_output
// flushes and closes standard output and turns any failure into exit status 1
// with the system's reason. Every error line is written only after standard
// output is flushed, so on a shared terminal the prompts come first.
//
// Command line. --help, --version and --trace, as Unix tools have them; any
// other argument is a usage error with exit status 2, before any input is read.
#include "console_io.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <system_error>

// The version the build stamps into the programs and their manual pages; a
// build by hand without -DNUMEX_VERSION=... says so.
#ifndef NUMEX_VERSION
#define NUMEX_VERSION "(version not stamped)"
#endif

// std::from_chars for double is in libstdc++ from GCC 11 and announces itself
// by __cpp_lib_to_chars; a library without it (Emscripten's libc++) reads
// every token with strtod, which gives the same values, only slower.
#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
#define NUMEX_FAST_DECIMALS 1
#else
#define NUMEX_FAST_DECIMALS 0
#endif

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace numex {

namespace {

bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

#if NUMEX_FAST_DECIMALS
// Digits, '.', exponent letters and signs, not starting with '+': the tokens
// that std::from_chars may convert. Anything else goes to the C library.
bool plain_decimal(const char* s, std::size_t size)
{
    if (s[0] == '+') {
        return false;
    }
    for (std::size_t i = 0; i < size; i++) {
        char c = s[i];
        bool digit = c >= '0' && c <= '9';
        if (!digit && c != '.' && c != 'e' && c != 'E' && c != '-' && c != '+') {
            return false;
        }
    }
    return true;
}
#endif

// Whether standard output has failed in this run, and the system's reason
// the first time it did.
bool output_failed = false;
int output_errno = 0;

void note_output_failure(int reason)
{
    if (output_failed) {
        return;
    }
    output_failed = true;
    output_errno = reason;
}

std::ptrdiff_t read_some(int fd, char* into, std::size_t count)
{
#if defined(_WIN32)
    unsigned chunk = count > INT_MAX ? INT_MAX : static_cast<unsigned>(count);
    return _read(fd, into, chunk);
#else
    return ::read(fd, into, count);
#endif
}

} // namespace

void quote_token(const char* s, std::size_t size, char (&out)[kQuotedSize])
{
    // At most 32 shown bytes of 4 characters each, the quotes and the count:
    // well inside kQuotedSize, so no piece needs a bound of its own.
    const std::size_t shown = size > 40 ? 32 : size;
    char* at = out;
    *at++ = '"';
    for (std::size_t i = 0; i < shown; i++) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c == '"' || c == '\\') {
            *at++ = '\\';
            *at++ = static_cast<char>(c);
        } else if (c < 0x20 || c > 0x7e) {
            at += std::snprintf(at, 5, "\\x%02x", c);
        } else {
            *at++ = static_cast<char>(c);
        }
    }
    *at++ = '"';
    *at = '\0';
    if (shown < size) {
        std::snprintf(at, kQuotedSize - static_cast<std::size_t>(at - out), "... (%zu bytes)", size);
    }
}

ReadResult parse_double(const char* s, std::size_t size, double& value)
{
    if (size == 0) {
        return ReadResult::not_a_number;
    }
#if NUMEX_FAST_DECIMALS
    if (plain_decimal(s, size)) {
        double fast = 0.0;
        std::from_chars_result got = std::from_chars(s, s + size, fast);
        if (got.ec == std::errc() && got.ptr == s + size) {
            value = fast;
            return ReadResult::number;
        }
    }
#endif
    char* end = nullptr;
    double converted = std::strtod(s, &end);
    if (end != s + size) {
        return ReadResult::not_a_number;
    }
    value = converted; // out of range: +-inf, 0 or a subnormal, as "%lf" reads it
    return ReadResult::number;
}

ReadResult parse_float(const char* s, std::size_t size, float& value)
{
    if (size == 0) {
        return ReadResult::not_a_number;
    }
    char* end = nullptr;
    float converted = std::strtof(s, &end);
    if (end != s + size) {
        return ReadResult::not_a_number;
    }
    value = converted;
    return ReadResult::number;
}

ReadResult parse_int(const char* s, std::size_t size, int& value)
{
    if (size == 0) {
        return ReadResult::not_a_number;
    }
    char* end = nullptr;
    errno = 0;
    long converted = std::strtol(s, &end, 10);
    if (end != s + size) {
        return ReadResult::not_a_number;
    }
    if (errno == ERANGE || converted < INT_MIN || converted > INT_MAX) {
        return ReadResult::out_of_range;
    }
    value = static_cast<int>(converted);
    return ReadResult::number;
}

TokenReader::TokenReader(int fd, std::size_t block) : fd_(fd)
{
    capacity_ = block > 0 ? block : 1;
    buffer_ = static_cast<char*>(std::malloc(capacity_ + 1));
    if (buffer_ == nullptr) {
        capacity_ = 0;
    } else {
        buffer_[0] = '\0';
    }
}

TokenReader::~TokenReader()
{
    std::free(buffer_);
}

int TokenReader::refill()
{
    if (at_end_) {
        return 0;
    }
    // Keep the unconsumed bytes (a token cut by the block's end) at the front.
    if (start_ > 0) {
        std::memmove(buffer_, buffer_ + start_, end_ - start_);
        end_ -= start_;
        start_ = 0;
    }
    if (end_ == capacity_) {
        // One token fills the whole buffer: double it. (A buffer cannot
        // reach half the address space, so the doubling cannot wrap.)
        char* bigger = static_cast<char*>(std::realloc(buffer_, 2 * capacity_ + 1));
        if (bigger == nullptr) {
            return -2;
        }
        buffer_ = bigger;
        capacity_ = 2 * capacity_;
    }
    flush_output(); // every prompt is on the screen before the program waits
    for (;;) {
        std::ptrdiff_t got = read_some(fd_, buffer_ + end_, capacity_ - end_);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            return 1;
        }
        if (got == 0) {
            at_end_ = true;
            return 0;
        }
        if (errno != EINTR) {
            error_ = errno;
            return -1;
        }
    }
}

ReadResult TokenReader::next_token()
{
    if (buffer_ == nullptr) {
        return ReadResult::no_memory;
    }
    token_size_ = 0;
    // Skip white space.
    for (;;) {
        while (start_ < end_ && is_space(buffer_[start_])) {
            start_++;
        }
        if (start_ < end_) {
            break;
        }
        // Nothing is kept, so the buffer never has to grow here: the only
        // failure is a failed read.
        start_ = end_ = 0;
        int got = refill();
        if (got != 1) {
            token_start_ = 0;
            buffer_[0] = '\0';
            return got == 0 ? ReadResult::end_of_input : ReadResult::read_error;
        }
    }
    // The token runs to the next white space or the end of the input.
    std::size_t scan = start_;
    for (;;) {
        while (scan < end_ && !is_space(buffer_[scan])) {
            scan++;
        }
        if (scan < end_) {
            break;
        }
        std::size_t offset = scan - start_;
        token_start_ = start_;
        int got = refill(); // moves the token to the front
        scan = start_ + offset;
        if (got == 0) {
            break;
        }
        if (got < 0) {
            return got == -1 ? ReadResult::read_error : ReadResult::no_memory;
        }
    }
    token_start_ = start_;
    token_size_ = scan - start_;
    // The delimiter (or the byte past the input) becomes the token's NUL;
    // consuming it is harmless, since it is white space.
    buffer_[scan] = '\0';
    start_ = scan < end_ ? scan + 1 : scan;
    return ReadResult::number;
}

ReadResult TokenReader::read(double& value)
{
    whole_ = false;
    ReadResult found = next_token();
    return found == ReadResult::number ? parse_double(token(), token_size_, value) : found;
}

ReadResult TokenReader::read(float& value)
{
    whole_ = false;
    ReadResult found = next_token();
    return found == ReadResult::number ? parse_float(token(), token_size_, value) : found;
}

ReadResult TokenReader::read(int& value)
{
    whole_ = true;
    ReadResult found = next_token();
    return found == ReadResult::number ? parse_int(token(), token_size_, value) : found;
}

int parse_command_line(int argc, char** argv, const char* program, const char* help, bool& trace)
{
    trace = false;
    for (int i = 1; i < argc; i++) {
        const char* argument = argv[i];
        if (std::strcmp(argument, "--help") == 0) {
            std::fputs(help, stdout);
            return finish_output(program, 0);
        }
        if (std::strcmp(argument, "--version") == 0) {
            std::printf("%s (numex) %s\n", program, NUMEX_VERSION);
            return finish_output(program, 0);
        }
        if (std::strcmp(argument, "--trace") == 0) {
            trace = true;
            continue;
        }
        std::fprintf(stderr, "%s: %s '%s'; try '%s --help'\n", program,
                     argument[0] == '-' && argument[1] != '\0' ? "unknown option" : "unexpected argument", argument,
                     program);
        return 2;
    }
    return -1;
}

int fail(const char* program, const char* format, ...)
{
    flush_output();
    char message[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "%s: %s\n", program, message);
    return 1;
}

int report_read_failure(const char* program, ReadResult result, const TokenReader& reader,
                        const char* field, const char* missing)
{
    if (result == ReadResult::end_of_input) {
        return fail(program, "%s", missing);
    }
    if (result == ReadResult::read_error) {
        return fail(program, "cannot read input: %s", std::strerror(reader.error()));
    }
    if (result == ReadResult::no_memory) {
        return fail(program, "not enough memory to read %s", field);
    }
    if (result == ReadResult::out_of_range) {
        return fail(program, "%s must lie between %d and %d", field, INT_MIN, INT_MAX);
    }
    char quoted[kQuotedSize];
    quote_token(reader.token(), reader.token_size(), quoted);
    const bool comma = std::memchr(reader.token(), ',', reader.token_size()) != nullptr;
    return fail(program, "%s must be %s, not %s%s", field, reader.wants_whole_number() ? "a whole number" : "a number", quoted,
                comma ? "; numbers are separated by white space and the decimal mark is a full stop" : "");
}

double printable(double value)
{
    return std::isnan(value) ? std::numeric_limits<double>::quiet_NaN() : value;
}

void flush_output()
{
    if (std::fflush(stdout) != 0) {
        note_output_failure(errno);
    }
}

int finish_output(const char* program, int status)
{
    flush_output();
    if (std::ferror(stdout)) {
        note_output_failure(EIO); // a write failed and its bytes are gone; no reason is left
    }
    if (std::fclose(stdout) != 0) {
        note_output_failure(errno);
    }
    bool failed = output_failed;
    int reason = output_errno;
    output_failed = false;
    output_errno = 0;
    if (failed && status == 0) {
        std::fprintf(stderr, "%s: cannot write output: %s\n", program, std::strerror(reason));
        return 1;
    }
    // Standard error is unbuffered: its error flag is all there is to check
    // (a trace that could not be written).
    if (std::ferror(stderr)) {
        return 1;
    }
    return status;
}

} // namespace numex
