// The shared reader against an independent truth: every token it accepts or
// refuses, and every value it gives, must be what the C library's own
// conversion (strtod, strtof, strtol) makes of the whole token.
#include "console_io.h"

#include "bits.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Read faults for the reader: the static console_io library is linked into
// this test with -Wl,--wrap=read, so each of its reads comes here first and
// takes the next errno from this list (0: a real read).
std::vector<int> injected_read_errors;

extern "C" ssize_t __real_read(int fd, void* into, std::size_t count);

extern "C" ssize_t __wrap_read(int fd, void* into, std::size_t count)
{
    if (!injected_read_errors.empty()) {
        int error = injected_read_errors.front();
        injected_read_errors.erase(injected_read_errors.begin());
        if (error != 0) {
            errno = error;
            return -1;
        }
    }
    return __real_read(fd, into, count);
}

namespace {

using numex::ReadResult;

// What the C library makes of the whole token: accepted, and the value.
struct Truth {
    bool whole;
    double d;
    float f;
};

Truth strtod_truth(const std::string& token)
{
    char* end = nullptr;
    double d = std::strtod(token.c_str(), &end);
    bool whole = !token.empty() && end == token.c_str() + token.size();
    float f = std::strtof(token.c_str(), &end);
    return {whole, d, f};
}

void expect_like_c_library(const std::string& token)
{
    SCOPED_TRACE("token \"" + token + "\"");
    Truth truth = strtod_truth(token);
    double d = -123.0;
    ReadResult got = numex::parse_double(token.c_str(), token.size(), d);
    ASSERT_EQ(got == ReadResult::number, truth.whole);
    float f = -123.0f;
    char* end = nullptr;
    std::strtof(token.c_str(), &end);
    bool float_whole = !token.empty() && end == token.c_str() + token.size();
    ASSERT_EQ(numex::parse_float(token.c_str(), token.size(), f) == ReadResult::number, float_whole);
    if (truth.whole) {
        EXPECT_TRUE(numex_test::same_bits(d, truth.d));
    }
    if (float_whole) {
        EXPECT_TRUE(numex_test::same_bits(f, truth.f));
    }
}

// Every form a number field accepts, and the near misses it must refuse.
const char* const kFloatingTokens[] = {
    // decimal and exponent forms, signs
    "0", "-0", "+0", "1", "-1", "+2", "1.5", ".5", "5.", "-.5", "+.5e1", "1e5", "1E+5", "1e-5",
    "2.0e0", "0.0001", "1e-4", "0.1", "0.30000000000000004", "1.7976931348623157e308",
    "4.9406564584124654e-324", "2.2250738585072014e-308", "2.2250738585072011e-308",
    "9007199254740993", "9007199254740993.0000000000000000001", "123456789012345678901234567890",
    "0.1000000000000000055511151231257827021181583404541015625", "1.00000000000000011102230246251565404236316680908203125",
    "3.4028235e38", "3.4028236e38", "1.1754943e-38", "1e-45", "7e-46",
    // beyond the range of the type: the C library's infinities, zeros and subnormals
    "1e400", "-1e400", "1e-400", "1e-320", "1e39", "1e-50", "99999999999999999999e999999999",
    // hexadecimal floats
    "0x1p0", "-0x1p+1", "0x10", "0X1.8P1", "0x.8p1", "0x1p-1074", "0x1p-1075", "0x1.fffffffffffffp1023", "0x1p1024",
    // infinities and NaNs in any case
    "inf", "-inf", "+INF", "Infinity", "-iNfInItY", "nan", "-nan", "NaN", "nan()", "nan(123)", "NAN(abc_9)",
    // refused: something left over, or no number at all
    "", "-", "+", ".", "e5", "1e", "1e+", "1.5.2", "1,5", "0,0001", "2x", "1-2", "1e5e5", "--1", "+-1", "0x",
    "0x1p", "0xg", "infinit", "infinityy", "nan(", "nan(1", "nan)", "in", "1 ", "x", "1d0", "1.0f", "٣",
};

TEST(ParseFloating, TableMatchesTheCLibrary)
{
    for (const char* token : kFloatingTokens) {
        expect_like_c_library(token);
    }
}

TEST(ParseFloating, ExpectedVerdicts)
{
    struct Case {
        const char* token;
        bool accepted;
        double value; // checked when accepted and not a NaN
    };
    const Case cases[] = {
        {"1.5", true, 1.5},      {"+2", true, 2.0},        {"0x1p0", true, 1.0},  {"-0x1p+1", true, -2.0},
        {"+2.0e0", true, 2.0},   {"1e400", true, HUGE_VAL}, {"1e-400", true, 0.0}, {"-INFINITY", true, -HUGE_VAL},
        {"1,5", false, 0.0},     {"1e", false, 0.0},        {"2x", false, 0.0},    {"3.0.", false, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        double value = 0.0;
        ReadResult got = numex::parse_double(c.token, std::strlen(c.token), value);
        ASSERT_EQ(got == ReadResult::number, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(numex_test::same_bits(value, c.value));
        }
    }
}

TEST(ParseFloating, NanTokensGiveNan)
{
    for (const char* token : {"nan", "-NaN", "nan(0x7)"}) {
        double d = 0.0;
        float f = 0.0f;
        ASSERT_EQ(numex::parse_double(token, std::strlen(token), d), ReadResult::number) << token;
        ASSERT_EQ(numex::parse_float(token, std::strlen(token), f), ReadResult::number) << token;
        EXPECT_TRUE(std::isnan(d) && std::isnan(f)) << token;
    }
}

// A token with a NUL inside is refused even though the C library would stop
// reading at the NUL and report a number.
TEST(ParseFloating, EmbeddedNulIsLeftOver)
{
    const char token[] = {'2', '\0', '5'};
    double d = 0.0;
    float f = 0.0f;
    int n = 0;
    EXPECT_EQ(numex::parse_double(token, 3, d), ReadResult::not_a_number);
    EXPECT_EQ(numex::parse_float(token, 3, f), ReadResult::not_a_number);
    EXPECT_EQ(numex::parse_int(token, 3, n), ReadResult::not_a_number);
}

// Thousands of decimal tokens of every shape the fast path takes: long digit
// strings, halfway cases, exponents at both ends of the range, signs and
// stray characters. The fast path must agree with strtod on each.
TEST(ParseFloating, GeneratedTokensMatchTheCLibrary)
{
    std::mt19937_64 random(20261212);
    auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    const char alphabet[] = "0123456789.eE+-";
    for (int i = 0; i < 6000; i++) {
        std::string token;
        switch (i % 4) {
        case 0: { // a double printed with 17 digits, as a student's data file holds it
            std::uniform_real_distribution<double> u(-1.0, 1.0);
            char text[64];
            std::snprintf(text, sizeof text, "%.17g", u(random) * std::pow(10.0, pick(40) - 20));
            token = text;
            break;
        }
        case 1: { // a random bit pattern, written exactly or nearly so
            std::uint64_t raw = random();
            double value = 0.0;
            std::memcpy(&value, &raw, sizeof value);
            if (!std::isfinite(value)) {
                value = 1.0;
            }
            char text[64];
            std::snprintf(text, sizeof text, "%.*e", pick(20) + 1, value);
            token = text;
            break;
        }
        case 2: { // many digits with the decimal point anywhere and an extreme exponent
            int digits = 1 + pick(40);
            for (int k = 0; k < digits; k++) {
                token += static_cast<char>('0' + pick(10));
            }
            token.insert(static_cast<std::size_t>(pick(digits + 1)), ".");
            token += "e" + std::to_string(pick(700) - 350);
            if (pick(2) != 0) {
                token.insert(0, "-");
            }
            break;
        }
        default: { // anything made of the fast path's characters, malformed mostly
            int length = 1 + pick(12);
            for (int k = 0; k < length; k++) {
                token += alphabet[pick(static_cast<int>(sizeof alphabet) - 1)];
            }
            break;
        }
        }
        expect_like_c_library(token);
        if (HasFatalFailure()) {
            return;
        }
    }
}

TEST(ParseInt, WholeTokensInBase10Only)
{
    struct Case {
        const char* token;
        ReadResult result;
        int value;
    };
    const Case cases[] = {
        {"3", ReadResult::number, 3},
        {"+2", ReadResult::number, 2},
        {"-7", ReadResult::number, -7},
        {"0000000000000000000000000042", ReadResult::number, 42},
        {"2147483647", ReadResult::number, INT_MAX},
        {"-2147483648", ReadResult::number, INT_MIN},
        {"2147483648", ReadResult::out_of_range, 0},
        {"-2147483649", ReadResult::out_of_range, 0},
        {"99999999999999999999999999", ReadResult::out_of_range, 0},
        {"3.0", ReadResult::not_a_number, 0},
        {"2.5", ReadResult::not_a_number, 0},
        {"0x10", ReadResult::not_a_number, 0},
        {"1e3", ReadResult::not_a_number, 0},
        {"3,", ReadResult::not_a_number, 0},
        {"99999999999999999999x", ReadResult::not_a_number, 0},
        {"-", ReadResult::not_a_number, 0},
        {"three", ReadResult::not_a_number, 0},
        {"", ReadResult::not_a_number, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        int value = -1;
        ASSERT_EQ(numex::parse_int(c.token, std::strlen(c.token), value), c.result);
        if (c.result == ReadResult::number) {
            EXPECT_EQ(value, c.value);
            errno = 0;
            EXPECT_EQ(value, std::strtol(c.token, nullptr, 10));
        }
    }
}

// A reader over the given bytes, served through a pipe by a child process
// in chunks of `chunk` bytes, so that tokens arrive cut at every position.
struct PipeInput {
    int fd = -1;
    pid_t writer = -1;

    PipeInput(const std::string& text, std::size_t chunk)
    {
        int ends[2];
        if (pipe(ends) != 0) {
            return;
        }
        writer = fork();
        if (writer == 0) {
            close(ends[0]);
            for (std::size_t at = 0; at < text.size(); at += chunk) {
                std::size_t n = std::min(chunk, text.size() - at);
                if (write(ends[1], text.data() + at, n) != static_cast<ssize_t>(n)) {
                    _exit(1);
                }
                usleep(200);
            }
            _exit(0);
        }
        close(ends[1]);
        fd = ends[0];
    }
    ~PipeInput()
    {
        close(fd);
        int status = 0;
        waitpid(writer, &status, 0);
    }
};

TEST(TokenReader, TokensCutByBlocksAndChunks)
{
    const std::string text = " 1.5\t-2e-3\n\n0x1p4  123456789012345678901234567890 +7 nan(abc)\r\n1e400\v\f-0 ";
    const double expected[] = {1.5, -2e-3, 16.0, 123456789012345678901234567890.0, 7.0, NAN, HUGE_VAL, -0.0};
    for (std::size_t block : {1, 2, 3, 7, 64}) {
        for (std::size_t chunk : {1, 5, 1000}) {
            SCOPED_TRACE("block " + std::to_string(block) + ", chunk " + std::to_string(chunk));
            PipeInput input(text, chunk);
            numex::TokenReader reader(input.fd, block);
            for (double want : expected) {
                double got = 0.0;
                ASSERT_EQ(reader.read(got), ReadResult::number);
                if (std::isnan(want)) {
                    EXPECT_TRUE(std::isnan(got));
                } else {
                    EXPECT_TRUE(numex_test::same_bits(got, want));
                }
            }
            double after = 0.0;
            EXPECT_EQ(reader.read(after), ReadResult::end_of_input);
            EXPECT_EQ(reader.read(after), ReadResult::end_of_input);
        }
    }
}

// Memory stays one block however long the input: a token cut by the end of
// a block is moved to the front, not appended to an ever larger buffer.
TEST(TokenReader, BufferStaysOneBlockOverALongInput)
{
    std::string text;
    for (int i = 0; i < 5000; i++) {
        text += std::to_string(i % 997) + (i % 7 == 0 ? "\n" : " ");
    }
    PipeInput input(text, 4096);
    numex::TokenReader reader(input.fd, 8);
    int value = 0;
    for (int i = 0; i < 5000; i++) {
        ASSERT_EQ(reader.read(value), ReadResult::number);
        ASSERT_EQ(value, i % 997);
    }
    EXPECT_EQ(reader.buffer_size(), 8u);
}

TEST(TokenReader, RefusedTokenIsQuotedWhole)
{
    PipeInput input("12 1,5e3\n", 2);
    numex::TokenReader reader(input.fd, 2);
    int n = 0;
    double x = 0.0;
    ASSERT_EQ(reader.read(n), ReadResult::number);
    EXPECT_EQ(n, 12);
    ASSERT_EQ(reader.read(x), ReadResult::not_a_number);
    EXPECT_EQ(std::string(reader.token(), reader.token_size()), "1,5e3");
}

TEST(TokenReader, TokenAtEndOfInputWithoutLineEnd)
{
    PipeInput input("4 0 2", 1);
    numex::TokenReader reader(input.fd, 4);
    double v[3];
    for (double& x : v) {
        ASSERT_EQ(reader.read(x), ReadResult::number);
    }
    EXPECT_EQ(v[2], 2.0);
}

TEST(TokenReader, InterruptedReadIsRetried)
{
    PipeInput input("5 6\n", 100);
    numex::TokenReader reader(input.fd);
    injected_read_errors = {EINTR, EINTR};
    int n = 0;
    ASSERT_EQ(reader.read(n), ReadResult::number);
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(injected_read_errors.empty());
}

TEST(TokenReader, ReadErrorInsideATokenIsAReadError)
{
    PipeInput input("12345 6\n", 1);
    numex::TokenReader reader(input.fd, 2);
    injected_read_errors = {0, EIO};
    double x = 0.0;
    EXPECT_EQ(reader.read(x), ReadResult::read_error);
    EXPECT_EQ(reader.error(), EIO);
    injected_read_errors.clear();
}

TEST(TokenReader, BlockOfZeroStillReads)
{
    PipeInput input("7 -8", 3);
    numex::TokenReader reader(input.fd, 0);
    int a = 0;
    int b = 0;
    ASSERT_EQ(reader.read(a), ReadResult::number);
    ASSERT_EQ(reader.read(b), ReadResult::number);
    EXPECT_EQ(a * 10 + b, 62);
}

TEST(QuoteToken, EscapesAndShortens)
{
    struct Case {
        std::string token;
        const char* quoted;
    };
    const Case cases[] = {
        {"1,5", "\"1,5\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {std::string("2\0x", 3), "\"2\\x00x\""},
        {"\xc3\xa9\x7f", "\"\\xc3\\xa9\\x7f\""},
        {std::string(40, '9'), "\"9999999999999999999999999999999999999999\""},
        {std::string(41, '9'), "\"99999999999999999999999999999999\"... (41 bytes)"},
        {std::string(41, '9') + "x", "\"99999999999999999999999999999999\"... (42 bytes)"},
        {std::string(100, '\x01'), "\"\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01"
                                    "\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\"... (100 bytes)"},
    };
    for (const Case& c : cases) {
        char out[numex::kQuotedSize];
        numex::quote_token(c.token.data(), c.token.size(), out);
        EXPECT_STREQ(out, c.quoted);
    }
}

TEST(TokenReader, ReadErrorsAreNotEndOfInput)
{
    int directory = open("/", O_RDONLY | O_DIRECTORY);
    ASSERT_GE(directory, 0);
    {
        numex::TokenReader reader(directory);
        double x = 0.0;
        EXPECT_EQ(reader.read(x), ReadResult::read_error);
        EXPECT_EQ(reader.error(), EISDIR);
    }
    close(directory);

    numex::TokenReader closed(-1);
    int n = 0;
    EXPECT_EQ(closed.read(n), ReadResult::read_error);
    EXPECT_EQ(closed.error(), EBADF);
}

} // namespace
