// libFuzzer target for the shared reader and the quoting of what it refuses.
//
// The reader: the input is cut into tokens by TokenReader (through a memfd,
// with a block size, the kind of number and a token limit taken from the
// first two bytes, so that tokens are cut at every position and the limit is
// reached by short inputs), and every outcome must be what a plain model of
// the rules says: each token is what a split at white space gives, and the
// value the reader gives for it (where fast_float finds the token's end) is
// the C library's, bit for bit; each token converted on its own gets the
// same verdict and bits from parse_double, parse_float and parse_int as
// from strtod, strtof and strtol; a token longer than the limit, a NUL byte
// and a UTF-16 byte-order mark at the start end the reading with their own
// verdicts.
//
// The quoting: every token and every tail of the input, quoted, is one line
// of printable ASCII between its delimiters, and decoding it gives back the
// bytes (all of them, or the first ones at a character boundary when it was
// shortened, with the true length after it). Every hint fits its buffer.
#include "console_io.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

// The same value to the last bit; any NaN is the same as any other.
template <typename T>
bool same(T a, T b)
{
    return (a != a && b != b) || std::memcmp(&a, &b, sizeof a) == 0;
}

bool whole(const std::string& token, const char* end)
{
    return !token.empty() && end == token.c_str() + token.size();
}

// What the reader gave for a token that it calls a number must be the C
// library's value for the whole token.
void check_read_value(const std::string& token, int kind, double d, float f, int n)
{
    char* end = nullptr;
    if (kind == 0) {
        check(same(d, std::strtod(token.c_str(), &end)));
    } else if (kind == 1) {
        check(same(f, std::strtof(token.c_str(), &end)));
    } else {
        check(n == std::strtol(token.c_str(), &end, 10));
    }
    check(whole(token, end));
}

void compare_with_c_library(const std::string& token)
{
    double d = 0.0;
    char* end = nullptr;
    double truth_d = std::strtod(token.c_str(), &end);
    bool accepted = numex::parse_double(token.data(), token.size(), d) == numex::ReadResult::number;
    check(accepted == whole(token, end));
    check(!accepted || same(d, truth_d));

    float f = 0.0f;
    float truth_f = std::strtof(token.c_str(), &end);
    accepted = numex::parse_float(token.data(), token.size(), f) == numex::ReadResult::number;
    check(accepted == whole(token, end));
    check(!accepted || same(f, truth_f));

    int n = 0;
    errno = 0;
    long truth_n = std::strtol(token.c_str(), &end, 10);
    numex::ReadResult got = numex::parse_int(token.data(), token.size(), n);
    bool in_range = errno != ERANGE && truth_n >= INT_MIN && truth_n <= INT_MAX;
    check((got == numex::ReadResult::number) == (whole(token, end) && in_range));
    check((got == numex::ReadResult::out_of_range) == (whole(token, end) && !in_range));
    check(got != numex::ReadResult::number || n == truth_n);
}

bool is_space(std::uint8_t c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

void append_utf8(std::string& out, unsigned long code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// Quotes `text` and checks that the quoted form decodes to it.
void check_quote(const std::string& text, char delimiter)
{
    char out[numex::kQuotedSize];
    numex::quote(text.data(), text.size(), delimiter, out);
    const std::size_t length = std::strlen(out);
    check(length < sizeof out);
    for (std::size_t i = 0; i < length; i++) {
        check(out[i] >= 0x20 && out[i] <= 0x7e);
    }
    check(out[0] == delimiter);
    std::string decoded;
    std::size_t i = 1;
    for (; out[i] != delimiter; i++) {
        check(out[i] != '\0');
        if (out[i] == '\\') {
            char next = out[++i];
            if (next == 'x') {
                decoded += static_cast<char>(std::strtoul(std::string(out + i + 1, 2).c_str(), nullptr, 16));
                i += 2;
            } else {
                check(next == delimiter || next == '\\' || next == '<');
                decoded += next;
            }
        } else if (out[i] == '<') {
            check(std::strncmp(out + i, "<U+", 3) == 0);
            char* end = nullptr;
            unsigned long code = std::strtoul(out + i + 3, &end, 16);
            check(*end == '>' && code >= 0x80);
            append_utf8(decoded, code);
            i = static_cast<std::size_t>(end - out);
        } else {
            decoded += out[i];
        }
    }
    std::string rest(out + i + 1);
    if (rest.empty()) {
        check(decoded == text);
    } else {
        check(rest == "... (" + std::to_string(text.size()) + " bytes)");
        check(text.size() > 40 && decoded.size() <= 32 && decoded.size() > 28);
        check(text.compare(0, decoded.size(), decoded) == 0);
    }
    char words[numex::kHintSize];
    if (numex::hint(text.data(), text.size(), text.size() % 2 == 0, words)) {
        check(std::strlen(words) < sizeof words - 1);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const std::size_t block = 1 + data[0] % 16;
    const int kind = (data[0] / 16) % 3; // double, float, int
    const std::size_t limit = 1 + data[1] % 64;
    data += 2;
    size -= 2;

    int fd = memfd_create("fuzz-reader", 0);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size) || lseek(fd, 0, SEEK_SET) != 0) {
        return 0;
    }
    {
        numex::TokenReader reader(fd, block, limit);
        std::size_t i = 0;
        for (;;) {
            while (i < size && is_space(data[i])) {
                i++;
            }
            double d = 0.0;
            float f = 0.0f;
            int n = 0;
            numex::ReadResult got = kind == 0 ? reader.read(d) : kind == 1 ? reader.read(f) : reader.read(n);
            if (i == size) {
                check(got == numex::ReadResult::end_of_input);
                break;
            }
            std::size_t start = i;
            while (i < size && !is_space(data[i]) && data[i] != 0) {
                i++;
            }
            const std::string token(reinterpret_cast<const char*>(data) + start, i - start);
            check_quote(token, '"');
            if (token.size() > limit) {
                check(got == numex::ReadResult::too_long);
                break;
            }
            if (start == 0 && token.size() >= 2 &&
                (token.compare(0, 2, "\xff\xfe") == 0 || token.compare(0, 2, "\xfe\xff") == 0)) {
                check(got == numex::ReadResult::utf16);
                break;
            }
            if (i < size && data[i] == 0) {
                check(got == numex::ReadResult::not_text);
                check(reader.nul_position() == i + 1);
                break;
            }
            check(got == numex::ReadResult::number || got == numex::ReadResult::not_a_number ||
                  (kind == 2 && got == numex::ReadResult::out_of_range));
            check(std::string(reader.token(), reader.token_size()) == token);
            if (got == numex::ReadResult::number) {
                check_read_value(token, kind, d, f, n);
            }
            check(reader.token_at_input_start() == (start == 0));
            compare_with_c_library(token);
        }
    }
    close(fd);
    check_quote(std::string(reinterpret_cast<const char*>(data), size), '\'');
    return 0;
}
