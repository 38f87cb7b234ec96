// The input and output rules that eigpair, quadpanel and rootstep share:
// reading numbers and the command line (console_io.cpp), writing
// (output.h) and quoting what the user typed in messages (quote.h).
#ifndef NUMEX_CONSOLE_IO_H
#define NUMEX_CONSOLE_IO_H

#include "output.h"
#include "quote.h"

#include <cstddef>

namespace numex {

// What reading one number found.
enum class ReadResult {
    number,       // a whole token, converted
    end_of_input, // no token before the end of the input
    not_a_number, // a token that the field's conversion does not read whole
    out_of_range, // a whole number outside int (whole-number fields only)
    read_error,   // the system failed to read standard input
    no_memory,    // a token too long to hold in memory
    too_long,     // a token longer than the reader's limit
    not_text,     // a NUL byte where a token should start or go on
    utf16,        // the input starts with a UTF-16 byte-order mark
};

// Converts one token of `size` bytes, s[size] being a NUL, the way the C
// library's conversion for the field reads it: a number only when the
// conversion consumes every byte. These are the reader's conversions, exposed
// so that tests can compare them with strtod, strtof and strtol.
ReadResult parse_double(const char* s, std::size_t size, double& value);
ReadResult parse_float(const char* s, std::size_t size, float& value);
ReadResult parse_int(const char* s, std::size_t size, int& value);

// Reads white-space-delimited tokens from a file descriptor (standard input
// by default) in blocks, never reading past the block that completes the
// token it needs. Standard output is flushed before every wait for input.
class TokenReader {
public:
    // No number needs a megabyte; a token longer than this is an error, so
    // a broken producer (an endless run of digits) cannot take the memory.
    // (The fuzz build sets a small limit, so that short inputs reach it.)
#ifndef NUMEX_MAX_TOKEN
#define NUMEX_MAX_TOKEN 1048576
#endif
    static constexpr std::size_t kMaxToken = NUMEX_MAX_TOKEN;

    explicit TokenReader(int fd = 0, std::size_t block = 65536, std::size_t max_token = kMaxToken);
    ~TokenReader();
    TokenReader(const TokenReader&) = delete;
    TokenReader& operator=(const TokenReader&) = delete;

    ReadResult read(double& value);
    ReadResult read(float& value);
    ReadResult read(int& value);

    // The token the last read looked at, NUL-terminated, and its length.
    const char* token() const { return buffer_ + token_start_; }
    std::size_t token_size() const { return token_size_; }
    // Whether that token is the first thing in the input (a byte-order
    // mark there is the editor's, not the user's).
    bool token_at_input_start() const { return base_ + token_start_ == 0; }
    // For not_text: the position of the NUL byte, counting the first byte 1.
    unsigned long long nul_position() const { return nul_position_; }
    // errno of the last read error.
    int error() const { return error_; }
    // The bytes the buffer holds: the block, or more only while a single
    // token longer than the block is read; never more than the limit plus
    // one block.
    std::size_t buffer_size() const { return capacity_; }
    std::size_t max_token() const { return max_token_; }
    // Whether the last read asked for a whole number.
    bool wants_whole_number() const { return whole_; }

private:
    ReadResult skip_space(); // number: a token starts at start_
    ReadResult take_token(); // the token at start_, found byte by byte and checked
    ReadResult next_token(); // both
    // The token at start_ when fast_float converts it up to a white-space
    // byte within the buffer: found and converted in one pass.
    template <typename T>
    bool take_converted(T& value);
    template <typename T>
    ReadResult read_floating(T& value, ReadResult (*parse_whole)(const char*, std::size_t, T&));
    int refill(); // 1: bytes added, 0: end of input, -1: error (error_ set), -2: no memory

    int fd_;
    std::size_t block_;
    std::size_t max_token_;
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0;      // buffer_ holds capacity_ + 1 bytes (room for a NUL)
    unsigned long long base_ = 0;   // bytes of the input before buffer_[0]
    std::size_t start_ = 0;         // first byte not yet consumed
    std::size_t end_ = 0;           // one past the last byte read
    std::size_t token_start_ = 0;
    std::size_t token_size_ = 0;
    unsigned long long nul_position_ = 0;
    bool at_end_ = false;
    bool whole_ = false;
    int error_ = 0;
};

// Writes the one error line for a read that did not give a number, after
// flushing standard output so that the prompts come first, and returns 1.
// `field` names what was asked for ("the panel count m", "row 2, column 1
// of the matrix"); `missing` is the whole message for input that ends first.
int report_read_failure(const char* program, ReadResult result, const TokenReader& reader,
                        const char* field, const char* missing);

// One number a program asks for: where it goes, and its name in messages.
template <typename T>
struct Field {
    T& value;
    const char* name;
};

// Reads the fields in order; returns 0, or 1 after the error line for the
// first one that is not a number (`missing` when the input ends first).
template <typename T, std::size_t N>
int read_fields(TokenReader& input, const char* program, Field<T> (&fields)[N], const char* missing)
{
    for (Field<T>& field : fields) {
        ReadResult got = input.read(field.value);
        if (got != ReadResult::number) {
            return report_read_failure(program, got, input, field.name, missing);
        }
    }
    return 0;
}

// What the command line asks of a run.
struct Options {
    bool trace = false;                  // --trace: the table on standard error
    const char* compare = nullptr;       // --compare OUTPUT: a student's standard output
    const char* compare_trace = nullptr; // --compare-trace TRACE: a student's trace
};

// Reads the command line the way Unix tools do: --help prints `help` on
// standard output, --version prints "PROGRAM (numex) VERSION", --trace,
// --compare FILE and --compare-trace FILE (or --compare=FILE) set
// `options`; "--" ends the options, and no argument may follow it. Each
// option acts where it stands. Returns -1 when the program should run its
// dialogue, otherwise the exit status to end with: 0 after --help or
// --version, 2 after one line on standard error for an unknown option, an
// unexpected argument or a missing file name.
int parse_command_line(int argc, char** argv, const char* program, const char* help, Options& options);

} // namespace numex

#endif
