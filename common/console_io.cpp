// console_io: how the three programs read numbers and their command line.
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
// Numbers are converted by fast_float, the library whose algorithm GCC's
// std::from_chars uses: correctly rounded, so its value for any token it
// reads whole is the C library's. It reads decimal and exponent forms, inf,
// infinity and nan with an optional '-'. Whatever it does not read whole (a
// leading '+', hexadecimal forms, nan(...) with its payload, malformed text)
// goes to the C library, whose verdict and value then stand.
//
// Most tokens of a large matrix are plain decimals, so the reader lets
// fast_float find where such a token ends: converted where it starts in the
// buffer, a token that the conversion reads up to a white-space byte is done
// with one pass over its bytes. Every other token (one cut by the end of the
// block, one with a NUL byte or a byte-order mark, one longer than the limit,
// one the conversion does not read whole) is then found byte by byte and
// checked as before.
//
// The reader takes standard input in blocks with one read each, which
// returns what a terminal or pipe has ready: a line typed at a terminal is
// seen as soon as it ends, and no more is waited for than the token needed.
// A token cut by the end of a block is moved to the front and completed by
// the next block; only a single token longer than the block grows the buffer,
// and no further than the longest token allowed plus one block, so memory
// stays bounded whatever the input: /dev/zero, or an endless run of digits
// from a broken producer, ends with a message instead of taking the machine.
//
// Input that is not text is named as such: a NUL byte ends the reading at
// once (strtod would stop at it and read the part before as a number), and
// a UTF-16 byte-order mark at the start says that an editor saved the file
// as UTF-16, which has a NUL in every other byte.
//
// Command line. --help, --version and --trace, as Unix tools have them, and
// "--" to end the options; any other argument is a usage error with exit
// status 2, before any input is read.
#include "console_io.h"

#include "platform.h"

#include <fast_float/fast_float.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <system_error>

// The version the build stamps into the programs and their manual pages; a
// build by hand without -DNUMEX_VERSION=... says so.
#ifndef NUMEX_VERSION
#define NUMEX_VERSION "(version not stamped)"
#endif

namespace numex {

namespace {

bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// The two byte-order marks of UTF-16: FF FE (little-endian, what Windows
// calls "Unicode") and FE FF (big-endian).
bool utf16_mark(const char* s)
{
    const unsigned char first = static_cast<unsigned char>(s[0]);
    const unsigned char second = static_cast<unsigned char>(s[1]);
    return (first == 0xff && second == 0xfe) || (first == 0xfe && second == 0xff);
}

// fast_float's value when it reads the whole token, else the C library's.
// A NaN also goes to the C library, which keeps the payload of nan(...).
template <typename T>
ReadResult parse_floating(const char* s, std::size_t size, T& value, T (*c_library)(const char*, char**))
{
    if (size == 0) {
        return ReadResult::not_a_number;
    }
    T fast = 0;
    const fast_float::from_chars_result got = fast_float::from_chars(s, s + size, fast);
    if (got.ec == std::errc() && got.ptr == s + size && fast == fast) {
        value = fast;
        return ReadResult::number;
    }
    char* end = nullptr;
    const T converted = c_library(s, &end);
    if (end != s + size) {
        return ReadResult::not_a_number;
    }
    value = converted; // out of range: +-inf, 0 or a subnormal, as "%lf" and "%f" read it
    return ReadResult::number;
}

} // namespace

ReadResult parse_double(const char* s, std::size_t size, double& value)
{
    return parse_floating(s, size, value, std::strtod);
}

ReadResult parse_float(const char* s, std::size_t size, float& value)
{
    return parse_floating(s, size, value, std::strtof);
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

TokenReader::TokenReader(int fd, std::size_t block, std::size_t max_token)
    : fd_(fd), block_(block > 0 ? block : 1), max_token_(max_token)
{
    capacity_ = block_;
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
        base_ += start_;
        end_ -= start_;
        start_ = 0;
    }
    if (end_ == capacity_) {
        // One token fills the whole buffer, and it is no longer than the
        // limit (next_token stops a longer one first): grow the buffer, to
        // at most the limit plus one block, enough to see that a token is
        // longer than the limit.
        std::size_t grown = std::min(2 * capacity_, max_token_ + block_);
        char* bigger = static_cast<char*>(std::realloc(buffer_, grown + 1));
        if (bigger == nullptr) {
            return -2;
        }
        buffer_ = bigger;
        capacity_ = grown;
    }
    flush_output(); // every prompt is on the screen before the program waits
    std::ptrdiff_t got = platform::read_some(fd_, buffer_ + end_, capacity_ - end_);
    if (got > 0) {
        end_ += static_cast<std::size_t>(got);
        return 1;
    }
    if (got == 0) {
        at_end_ = true;
        return 0;
    }
    error_ = errno;
    return -1;
}

ReadResult TokenReader::skip_space()
{
    if (buffer_ == nullptr) {
        return ReadResult::no_memory;
    }
    token_size_ = 0;
    for (;;) {
        while (start_ < end_ && is_space(buffer_[start_])) {
            start_++;
        }
        if (start_ < end_) {
            return ReadResult::number;
        }
        // Nothing is kept, so the buffer never has to grow here: the only
        // failure is a failed read.
        base_ += end_;
        start_ = end_ = 0;
        int got = refill();
        if (got != 1) {
            token_start_ = 0;
            buffer_[0] = '\0';
            return got == 0 ? ReadResult::end_of_input : ReadResult::read_error;
        }
    }
}

ReadResult TokenReader::take_token()
{
    // The token runs to the next white space, a NUL byte or the end of the
    // input; reading stops as soon as it is longer than the limit.
    std::size_t scan = start_;
    for (;;) {
        while (scan < end_ && !is_space(buffer_[scan]) && buffer_[scan] != '\0') {
            scan++;
        }
        if (scan - start_ > max_token_) {
            return ReadResult::too_long;
        }
        if (scan < end_) {
            break;
        }
        std::size_t offset = scan - start_;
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
    if (token_at_input_start() && token_size_ >= 2 && utf16_mark(buffer_)) {
        return ReadResult::utf16;
    }
    if (scan < end_ && buffer_[scan] == '\0') {
        nul_position_ = base_ + scan + 1;
        return ReadResult::not_text;
    }
    // The delimiter (or the byte past the input) becomes the token's NUL;
    // consuming it is harmless, since it is white space.
    buffer_[scan] = '\0';
    start_ = scan < end_ ? scan + 1 : scan;
    return ReadResult::number;
}

ReadResult TokenReader::next_token()
{
    ReadResult found = skip_space();
    return found == ReadResult::number ? take_token() : found;
}

template <typename T>
bool TokenReader::take_converted(T& value)
{
    // The conversion must stop at white space inside the buffer: at the end
    // of the buffer the token may go on in the next block, and at any other
    // byte it is not a number of fast_float's, or not one at all. A NaN
    // goes the long way, to the C library, for its payload.
    const char* first = buffer_ + start_;
    const char* last = buffer_ + end_;
    T fast = 0;
    const fast_float::from_chars_result got = fast_float::from_chars(first, last, fast);
    if (got.ec != std::errc() || got.ptr == last || !is_space(*got.ptr) || fast != fast) {
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(got.ptr - first);
    if (size > max_token_) {
        return false;
    }
    token_start_ = start_;
    token_size_ = size;
    buffer_[start_ + size] = '\0';
    start_ += size + 1;
    value = fast;
    return true;
}

template <typename T>
ReadResult TokenReader::read_floating(T& value, ReadResult (*parse_whole)(const char*, std::size_t, T&))
{
    whole_ = false;
    // Most of the time the next token is already in the block, after a
    // blank or a line end: skipped here without a call.
    while (start_ < end_ && is_space(buffer_[start_])) {
        start_++;
    }
    ReadResult found = start_ < end_ ? ReadResult::number : skip_space();
    if (found != ReadResult::number || take_converted(value)) {
        return found;
    }
    found = take_token();
    return found == ReadResult::number ? parse_whole(token(), token_size_, value) : found;
}

ReadResult TokenReader::read(double& value)
{
    return read_floating(value, parse_double);
}

ReadResult TokenReader::read(float& value)
{
    return read_floating(value, parse_float);
}

ReadResult TokenReader::read(int& value)
{
    whole_ = true;
    ReadResult found = next_token();
    return found == ReadResult::number ? parse_int(token(), token_size_, value) : found;
}

int report_read_failure(const char* program, ReadResult result, const TokenReader& reader,
                        const char* field, const char* missing)
{
    switch (result) {
    case ReadResult::end_of_input:
        return fail(program, "%s", missing);
    case ReadResult::read_error:
        return fail(program, "cannot read input: %s", std::strerror(reader.error()));
    case ReadResult::no_memory:
        return fail(program, "not enough memory to read %s", field);
    case ReadResult::too_long:
        return fail(program, "%s is longer than %zu bytes", field, reader.max_token());
    case ReadResult::not_text:
        return fail(program, "the input is not text: a NUL byte at byte %llu", reader.nul_position());
    case ReadResult::utf16:
        return fail(program, "the input is UTF-16 text; save it as plain text");
    case ReadResult::out_of_range:
        return fail(program, "%s must lie between %d and %d", field, INT_MIN, INT_MAX);
    default:
        break;
    }
    char quoted[kQuotedSize];
    quote(reader.token(), reader.token_size(), '"', quoted);
    char words[kHintSize];
    const bool hinted = hint(reader.token(), reader.token_size(), reader.token_at_input_start(), words);
    return fail(program, "%s must be %s, not %s%s%s", field,
                reader.wants_whole_number() ? "a whole number" : "a number", quoted, hinted ? "; " : "",
                hinted ? words : "");
}

namespace {

// The file name of option `name` at argv[i]: "--name=FILE", or "--name"
// and FILE in the next argument (i is moved past it). Null when argv[i] is
// not that option; `missing` is set when it is, without a file name.
const char* option_file(int argc, char** argv, int& i, const char* name, bool& missing)
{
    const std::size_t size = std::strlen(name);
    const char* argument = argv[i];
    if (std::strncmp(argument, name, size) != 0) {
        return nullptr;
    }
    if (argument[size] == '=') {
        missing = argument[size + 1] == '\0';
        return argument + size + 1;
    }
    if (argument[size] != '\0') {
        return nullptr;
    }
    missing = i + 1 >= argc || argv[i + 1][0] == '\0';
    return i + 1 < argc ? argv[++i] : argument + size;
}

} // namespace

int parse_command_line(int argc, char** argv, const char* program, const char* help, Options& options)
{
    options = Options{};
    bool options_ended = false;
    for (int i = 1; i < argc; i++) {
        const char* argument = argv[i];
        if (!options_ended) {
            if (std::strcmp(argument, "--") == 0) {
                options_ended = true;
                continue;
            }
            if (std::strcmp(argument, "--help") == 0) {
                put_text(help);
                return finish_output(program, 0);
            }
            if (std::strcmp(argument, "--version") == 0) {
                print("%s (numex) %s\n", program, NUMEX_VERSION);
                return finish_output(program, 0);
            }
            if (std::strcmp(argument, "--trace") == 0) {
                options.trace = true;
                continue;
            }
            bool missing = false;
            const char* name = argument;
            const char* file = option_file(argc, argv, i, "--compare", missing);
            const char*& into = file != nullptr ? options.compare : options.compare_trace;
            file = file != nullptr ? file : option_file(argc, argv, i, "--compare-trace", missing);
            if (missing) {
                trace("%s: option '%.*s' needs a file name: %s; try '%s --help'\n", program,
                      static_cast<int>(std::strcspn(name, "=")), name,
                      &into == &options.compare ? "your program's standard output" : "your program's trace",
                      program);
                return finish_output(program, 2);
            }
            if (file != nullptr) {
                into = file;
                continue;
            }
        }
        const std::size_t size = std::strlen(argument);
        const bool option = !options_ended && argument[0] == '-' && argument[1] != '\0';
        char quoted[kQuotedSize];
        quote(argument, size, '\'', quoted);
        char words[kHintSize];
        const bool hinted = argument_hint(argument, size, words);
        trace("%s: %s %s; %s%stry '%s --help'\n", program, option ? "unknown option" : "unexpected argument", quoted,
              hinted ? words : "", hinted ? "; " : "", program);
        return finish_output(program, 2);
    }
    return -1;
}

} // namespace numex
