// libFuzzer target for the shared reader: the input is cut into tokens by
// TokenReader (through a memfd, with a block size taken from the first byte
// so that tokens are cut at every position), and every token must be exactly
// what a plain split at white space gives, converted exactly as the C
// library converts it: the same verdict from strtod, strtof and strtol, and
// the same bits.
#include "console_io.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

bool whole(const std::string& token, const char* end)
{
    return !token.empty() && end == token.c_str() + token.size();
}

void compare_with_c_library(const std::string& token)
{
    double d = 0.0;
    char* end = nullptr;
    double truth_d = std::strtod(token.c_str(), &end);
    bool accepted = numex::parse_double(token.data(), token.size(), d) == numex::ReadResult::number;
    check(accepted == whole(token, end));
    check(!accepted || (d != d && truth_d != truth_d) || std::memcmp(&d, &truth_d, sizeof d) == 0);

    float f = 0.0f;
    float truth_f = std::strtof(token.c_str(), &end);
    accepted = numex::parse_float(token.data(), token.size(), f) == numex::ReadResult::number;
    check(accepted == whole(token, end));
    check(!accepted || (f != f && truth_f != truth_f) || std::memcmp(&f, &truth_f, sizeof f) == 0);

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    std::size_t block = 1 + data[0] % 16;
    data++;
    size--;

    std::vector<std::string> expected;
    for (std::size_t i = 0; i < size;) {
        while (i < size && is_space(data[i])) {
            i++;
        }
        std::size_t start = i;
        while (i < size && !is_space(data[i])) {
            i++;
        }
        if (i > start) {
            expected.emplace_back(reinterpret_cast<const char*>(data) + start, i - start);
        }
    }

    int fd = memfd_create("fuzz-reader", 0);
    if (fd < 0 || write(fd, data, size) != static_cast<ssize_t>(size) || lseek(fd, 0, SEEK_SET) != 0) {
        return 0;
    }
    {
        numex::TokenReader reader(fd, block);
        for (const std::string& token : expected) {
            double value = 0.0;
            numex::ReadResult got = reader.read(value);
            check(got == numex::ReadResult::number || got == numex::ReadResult::not_a_number);
            check(std::string(reader.token(), reader.token_size()) == token);
            compare_with_c_library(token);
        }
        double value = 0.0;
        check(reader.read(value) == numex::ReadResult::end_of_input);
    }
    close(fd);
    return 0;
}
