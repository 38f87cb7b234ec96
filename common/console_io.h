// The input and output rules that eigpair, quadpanel and rootstep share
// (console_io.cpp). See there for the rules themselves.
#ifndef NUMEX_CONSOLE_IO_H
#define NUMEX_CONSOLE_IO_H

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
};

// Converts one token of `size` bytes, s[size] being a NUL, the way the C
// library's conversion for the field reads it: a number only when the
// conversion consumes every byte. These are the reader's conversions, exposed
// so that tests can compare them with strtod, strtof and strtol.
ReadResult parse_double(const char* s, std::size_t size, double& value);
ReadResult parse_float(const char* s, std::size_t size, float& value);
ReadResult parse_int(const char* s, std::size_t size, int& value);

// Writes the token into `out` as it appears in an error line: in double
// quotes, every byte that is not printable ASCII as \xNN and '"' and '\\'
// escaped, and a token longer than 40 bytes cut to 32 with its length added.
constexpr std::size_t kQuotedSize = 192;
void quote_token(const char* s, std::size_t size, char (&out)[kQuotedSize]);

// Reads white-space-delimited tokens from a file descriptor (standard input
// by default) in blocks, never reading past the block that completes the
// token it needs. Standard output is flushed before every wait for input.
class TokenReader {
public:
    explicit TokenReader(int fd = 0, std::size_t block = 65536);
    ~TokenReader();
    TokenReader(const TokenReader&) = delete;
    TokenReader& operator=(const TokenReader&) = delete;

    ReadResult read(double& value);
    ReadResult read(float& value);
    ReadResult read(int& value);

    // The token the last read looked at, NUL-terminated, and its length.
    const char* token() const { return buffer_ + token_start_; }
    std::size_t token_size() const { return token_size_; }
    // errno of the last read error.
    int error() const { return error_; }
    // The bytes the buffer holds: the block, or more only while a single
    // token longer than the block is read.
    std::size_t buffer_size() const { return capacity_; }
    // Whether the last read asked for a whole number.
    bool wants_whole_number() const { return whole_; }

private:
    ReadResult next_token();
    int refill(); // 1: bytes added, 0: end of input, -1: error (error_ set)

    int fd_;
    char* buffer_ = nullptr;
    std::size_t capacity_ = 0; // buffer_ holds capacity_ + 1 bytes (room for a NUL)
    std::size_t start_ = 0;    // first byte not yet consumed
    std::size_t end_ = 0;      // one past the last byte read
    std::size_t token_start_ = 0;
    std::size_t token_size_ = 0;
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

// Flushes standard output, then writes "PROGRAM: MESSAGE" and a line end on
// standard error; returns 1, the status for input the program cannot use.
int fail(const char* program, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// Reads the command line the way Unix tools do: --help prints `help` on
// standard output, --version prints "PROGRAM (numex) VERSION", and
// --trace sets `trace`. Returns -1 when the program should run its dialogue,
// otherwise the exit status to end with: 0 after --help or --version, 2
// after one line on standard error for an unknown option or a stray argument.
int parse_command_line(int argc, char** argv, const char* program, const char* help, bool& trace);

// The value itself, or for any NaN the one positive quiet NaN. IEEE 754
// leaves the sign of a NaN result open and compilers differ in it ((-p)/2.0
// for a NaN p prints as "nan" at -O0 and as "-nan" at -O2, with g++ and
// clang++ alike), so every NaN is printed through this to read "nan" in
// every build.
double printable(double value);

// Flushes standard output and remembers why the first failed flush failed.
void flush_output();

// Ends a run that returns `status`: flushes and closes standard output. When
// status is 0 and the output did not all reach its destination, writes
// "PROGRAM: cannot write output: REASON" on standard error and returns 1;
// a failed write to standard error (a trace) also turns status 0 into 1.
int finish_output(const char* program, int status);

} // namespace numex

#endif
