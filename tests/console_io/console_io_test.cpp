// The shared reader against an independent truth: every token it accepts or
// refuses, and every value it gives, must be what the C library's own
// conversion (strtod, strtof, strtol) makes of the whole token, both when a
// token is converted on its own and when the reader takes it from a stream,
// where fast_float also finds where the token ends.
#include "console_io.h"
#include "platform.h"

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
#include <functional>
#include <poll.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Faults for the reader and the writer: the static console_io library is
// linked into this test with -Wl,--wrap=read,--wrap=write,--wrap=poll, so
// each of those calls comes here first and takes the next errno from its
// list (0: the real call).
std::vector<int> injected_read_errors;
std::vector<int> injected_write_errors;
std::vector<int> injected_poll_errors;

// True, with errno set, when the next entry of `errors` makes the call fail.
static bool injected(std::vector<int>& errors)
{
    if (errors.empty()) {
        return false;
    }
    int error = errors.front();
    errors.erase(errors.begin());
    errno = error != 0 ? error : errno;
    return error != 0;
}

extern "C" ssize_t __real_read(int fd, void* into, std::size_t count);
extern "C" ssize_t __real_write(int fd, const void* from, std::size_t count);
extern "C" int __real_poll(pollfd* fds, nfds_t count, int timeout);

// Reads that return these pieces of input, one per call, before any real
// read: a short read exactly where a test wants it.
std::vector<std::string> scripted_reads;

extern "C" ssize_t __wrap_read(int fd, void* into, std::size_t count)
{
    if (injected(injected_read_errors)) {
        return -1;
    }
    if (!scripted_reads.empty()) {
        std::string piece = scripted_reads.front();
        scripted_reads.erase(scripted_reads.begin());
        std::size_t size = std::min(count, piece.size());
        std::memcpy(into, piece.data(), size);
        return static_cast<ssize_t>(size);
    }
    return __real_read(fd, into, count);
}

extern "C" ssize_t __wrap_write(int fd, const void* from, std::size_t count)
{
    return injected(injected_write_errors) ? -1 : __real_write(fd, from, count);
}

extern "C" int __wrap_poll(pollfd* fds, nfds_t count, int timeout)
{
    return injected(injected_poll_errors) ? -1 : __real_poll(fds, count, timeout);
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

// The tokens one after another in a file, between assorted white space,
// read by a TokenReader with blocks of `block` bytes, once as doubles and
// once as floats: each verdict and value must be the C library's for the
// whole token, however the conversion found its end.
void expect_reader_like_c_library(const std::vector<std::string>& tokens, std::size_t block)
{
    std::string text = "\n";
    for (std::size_t i = 0; i < tokens.size(); i++) {
        text += tokens[i];
        text += " \n\t\r\v\f  "[i % 8];
    }
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    ASSERT_EQ(std::fflush(file), 0);
    for (bool as_float : {false, true}) {
        ASSERT_EQ(lseek(fileno(file), 0, SEEK_SET), 0);
        numex::TokenReader reader(fileno(file), block);
        for (const std::string& token : tokens) {
            SCOPED_TRACE("token \"" + token + (as_float ? "\" as a float" : "\" as a double"));
            char* end = nullptr;
            const double d_truth = std::strtod(token.c_str(), &end);
            const bool d_whole = end == token.c_str() + token.size();
            const float f_truth = std::strtof(token.c_str(), &end);
            const bool f_whole = end == token.c_str() + token.size();
            double d = -123.0;
            float f = -123.0f;
            const ReadResult got = as_float ? reader.read(f) : reader.read(d);
            ASSERT_EQ(std::string(reader.token(), reader.token_size()), token);
            ASSERT_EQ(got == ReadResult::number, as_float ? f_whole : d_whole);
            ASSERT_TRUE(got == ReadResult::number || got == ReadResult::not_a_number);
            if (got == ReadResult::number) {
                EXPECT_TRUE(as_float ? numex_test::same_bits(f, f_truth) : numex_test::same_bits(d, d_truth));
            }
        }
        double after = 0.0;
        EXPECT_EQ(reader.read(after), ReadResult::end_of_input);
    }
    std::fclose(file);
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
    std::vector<std::string> stream;
    for (const char* token : kFloatingTokens) {
        expect_like_c_library(token);
        if (*token != '\0' && std::strchr(token, ' ') == nullptr) {
            stream.push_back(token);
        }
    }
    for (std::size_t block : {65536, 7}) {
        expect_reader_like_c_library(stream, block);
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

// Decimals just beside the midpoint of two floats. strtod rounds them to the
// midpoint itself, so reading as a double and narrowing rounds a second time
// (to even) and lands on the wrong float; strtof rounds once.
TEST(ParseFloating, SinglePrecisionRoundsOnceNotTwice)
{
    struct Case {
        const char* token;
        float value;    // strtof's, correctly rounded
        float narrowed; // (float)strtod, rounded twice
    };
    const Case cases[] = {
        {"1.00000005960464477539062500001", 1.00000012f, 1.0f},
        {"1.00000017881393432617187499999", 1.00000012f, 1.00000024f},
        {"16777217.000000001", 16777218.0f, 16777216.0f},
        {"-16777217.000000001", -16777218.0f, -16777216.0f},
        {"7.00649232162408535461864791644958065640130970938257885878534141944895541342930300743319094181060791015625"
         "000001e-46",
         1.4e-45f, 0.0f},
        {"3.4028235677973366e38", FLT_MAX, HUGE_VALF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        float f = 0.0f;
        ASSERT_EQ(numex::parse_float(c.token, std::strlen(c.token), f), ReadResult::number);
        EXPECT_TRUE(numex_test::same_bits(f, c.value));
        EXPECT_TRUE(numex_test::same_bits(std::strtof(c.token, nullptr), c.value));
        EXPECT_TRUE(numex_test::same_bits(static_cast<float>(std::strtod(c.token, nullptr)), c.narrowed));
        expect_like_c_library(c.token);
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

// Thousands of decimal tokens of every shape fast_float takes: long digit
// strings, halfway cases, exponents at both ends of the range, signs and
// stray characters. Its verdicts and values must be strtod's and strtof's,
// on its own and in the reader.
TEST(ParseFloating, GeneratedTokensMatchTheCLibrary)
{
    std::mt19937_64 random(20261212);
    auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    const char alphabet[] = "0123456789.eE+-";
    std::vector<std::string> stream;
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
        stream.push_back(token);
    }
    for (std::size_t block : {65536, 7}) {
        expect_reader_like_c_library(stream, block);
    }
}

// fast_float against strtod on the numbers where a conversion is hardest:
// integers half way between two doubles and their neighbours, decimals
// with more digits than a double holds, and every kind of ordinary number.
// Its verdict and value must be strtod's every time.
TEST(ParseFloating, AgreesWithStrtodOnHardCases)
{
    std::mt19937_64 random(977);
    auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    std::vector<std::string> tokens;
    for (int bits = 53; bits < 64; bits++) {
        for (int k = 0; k < 50; k++) {
            std::uint64_t unit = std::uint64_t(1) << (bits - 52);
            std::uint64_t half = (std::uint64_t(1) << bits) + unit * static_cast<std::uint64_t>(pick(1000000)) + unit / 2;
            for (std::uint64_t n : {half - 1, half, half + 1}) {
                tokens.push_back(std::to_string(n));
                tokens.push_back(std::to_string(n) + ".00000000000000000000001");
            }
        }
    }
    std::uniform_real_distribution<double> unit(0.5, 1.0);
    for (int i = 0; i < 300000; i++) {
        char text[96];
        std::string token;
        switch (i % 4) {
        case 0: { // an ordinary double, printed with 1 to 17 significant digits
            double x = std::ldexp(unit(random), pick(260) - 130) * (pick(2) != 0 ? -1.0 : 1.0);
            std::snprintf(text, sizeof text, "%.*g", 1 + pick(17), x);
            token = text;
            break;
        }
        case 1: { // any finite bit pattern, to 17 digits
            std::uint64_t raw = random();
            double x = 0.0;
            std::memcpy(&x, &raw, sizeof x);
            std::snprintf(text, sizeof text, "%.17e", std::isfinite(x) ? x : 1.0);
            token = text;
            break;
        }
        case 2: { // up to 25 digits, the point anywhere, any power of a double
            int digits = 1 + pick(25);
            for (int k = 0; k < digits; k++) {
                token += static_cast<char>('0' + pick(10));
            }
            token.insert(static_cast<std::size_t>(pick(digits + 1)), ".");
            token += (pick(2) != 0 ? "e" : "E") + std::to_string(pick(660) - 340);
            break;
        }
        default: { // 17 digits of an ordinary double, the last one moved by one
            double x = std::ldexp(unit(random), pick(200) - 100);
            std::snprintf(text, sizeof text, "%.16e", x);
            token = text;
            std::size_t last = token.find('e') - 1;
            token[last] = static_cast<char>(token[last] == '9' ? '8' : token[last] + 1);
            break;
        }
        }
        tokens.push_back(token);
    }
    for (const std::string& token : tokens) {
        SCOPED_TRACE(token);
        char* end = nullptr;
        const double truth = std::strtod(token.c_str(), &end);
        double value = -123.0;
        ASSERT_EQ(numex::parse_double(token.data(), token.size(), value) == ReadResult::number,
                  end == token.c_str() + token.size());
        ASSERT_TRUE(numex_test::same_bits(value, truth));
    }
    expect_reader_like_c_library(tokens, 65536);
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

// A number cut by a short read is one number, whatever the buffer holds past
// the bytes read: here an earlier, longer read left white space just past a
// later, shorter one ("33", with " " of "1  2  3" after it), as a large
// matrix piped in 64 KiB blocks does.
TEST(TokenReader, NumberCutByAShortReadOverStaleWhiteSpace)
{
    for (bool as_float : {false, true}) {
        SCOPED_TRACE(as_float ? "as floats" : "as doubles");
        scripted_reads = {"1  2  3\n", "33", "7\n"};
        numex::TokenReader reader(-1, 64);
        for (double want : {1.0, 2.0, 3.0, 337.0}) {
            double d = 0.0;
            float f = 0.0f;
            ASSERT_EQ(as_float ? reader.read(f) : reader.read(d), ReadResult::number);
            EXPECT_EQ(as_float ? static_cast<double>(f) : d, want);
        }
        double after = 0.0;
        scripted_reads = {""};
        EXPECT_EQ(reader.read(after), ReadResult::end_of_input);
        scripted_reads.clear();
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

// An interrupted read is made again; so is one that a descriptor left
// non-blocking refuses with EAGAIN until data is there, after a wait in poll.
TEST(TokenReader, InterruptedOrRefusedReadsAreMadeAgain)
{
    const std::vector<int> faults[] = {{EINTR, EINTR}, {EAGAIN, EAGAIN}, {EAGAIN, EINTR, EAGAIN}};
    for (const std::vector<int>& fault : faults) {
        PipeInput input("5 6\n", 100);
        numex::TokenReader reader(input.fd);
        injected_read_errors = fault;
        int n = 0;
        ASSERT_EQ(reader.read(n), ReadResult::number);
        EXPECT_EQ(n, 5);
        EXPECT_TRUE(injected_read_errors.empty());
    }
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

// One line of plain ASCII for any bytes, from which every byte can be told:
// code points for UTF-8 characters (never an escape that runs into the digit
// after it), \xNN for everything else that is not printable ASCII.
TEST(Quote, EscapesAndShortens)
{
    struct Case {
        std::string text;
        char delimiter;
        const char* quoted;
    };
    const Case cases[] = {
        {"1,5", '"', "\"1,5\""},
        {"a\"b\\c'<d", '"', "\"a\\\"b\\\\c'\\<d\""},
        {"it's", '\'', "'it\\'s'"},
        {std::string("2\0x", 3), '"', "\"2\\x00x\""},
        {"\xc3\xa9\x7f", '"', "\"<U+00E9>\\x7f\""},
        // a Unicode minus before a digit, the case that must stay unambiguous
        {"\xe2\x88\x92" "1.5", '"', "\"<U+2212>1.5\""},
        {"1.5\xc2\xa0" "2", '"', "\"1.5<U+00A0>2\""},
        {"\xef\xbb\xbf" "2", '"', "\"<U+FEFF>2\""},
        {"\xf0\x9f\x98\x80", '"', "\"<U+1F600>\""},
        {"\xf4\x8f\xbf\xbf", '"', "\"<U+10FFFF>\""},
        // escape sequences and control characters never reach the terminal raw
        {"0.0001\x1b[D\x1b[D", '"', "\"0.0001\\x1b[D\\x1b[D\""},
        {"1.55\b", '"', "\"1.55\\x08\""},
        {"--foo\nbar", '\'', "'--foo\\x0abar'"},
        {"\t\r\x7f", '"', "\"\\x09\\x0d\\x7f\""},
        // bytes that are not UTF-8: each shown alone
        {"\xff\xfe" "2", '"', "\"\\xff\\xfe2\""},
        {"\xc0\x80", '"', "\"\\xc0\\x80\""},                 // overlong NUL
        {"\xe0\x80\x80", '"', "\"\\xe0\\x80\\x80\""},        // overlong, three bytes
        {"\xed\xa0\x80", '"', "\"\\xed\\xa0\\x80\""},        // a surrogate
        {"\xf4\x90\x80\x80", '"', "\"\\xf4\\x90\\x80\\x80\""}, // beyond U+10FFFF
        {"\xf5\x80", '"', "\"\\xf5\\x80\""},                 // no UTF-8 starts with F5
        {"\xe2\x88", '"', "\"\\xe2\\x88\""},                 // cut short by the end
        {"\xe2" "12", '"', "\"\\xe212\""},                     // broken by an ASCII byte
        // shortened after 40 bytes, to 32 bytes, at a character boundary
        {std::string(40, '9'), '"', "\"9999999999999999999999999999999999999999\""},
        {std::string(41, '9'), '"', "\"99999999999999999999999999999999\"... (41 bytes)"},
        {std::string(41, '9') + "x", '"', "\"99999999999999999999999999999999\"... (42 bytes)"},
        {std::string(31, '9') + "\xe2\x88\x92" + std::string(10, '1'), '"',
         "\"9999999999999999999999999999999\"... (44 bytes)"},
        {std::string(100, '\x01'), '"', "\"\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01"
                                         "\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\\x01\"... (100 bytes)"},
        {std::string(102400, '-'), '\'', "'--------------------------------'... (102400 bytes)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quoted);
        char out[numex::kQuotedSize];
        numex::quote(c.text.data(), c.text.size(), c.delimiter, out);
        EXPECT_STREQ(out, c.quoted);
    }
}

// The plain words for characters that people type in place of what a number
// needs; one hint, the first that applies in this order.
TEST(Quote, HintsSayWhatToType)
{
    struct Case {
        std::string token;
        bool at_input_start;
        const char* hint; // null: none
    };
    const Case cases[] = {
        {"\xef\xbb\xbf" "2", true, "the input starts with a byte-order mark; save the file as plain text without it"},
        {"\xef\xbb\xbf" "2", false, "U+FEFF is a Unicode space: separate numbers with ordinary spaces"},
        {"0.0001\x1b[D", false, "arrow keys do not edit here; use Backspace"},
        {"1.55\b", false, "Ctrl-H does not edit here; use Backspace"},
        {"\xe2\x88\x92" "1.5", false, "U+2212 is a Unicode minus or dash: type the ASCII '-'"},
        {"\xe2\x80\x93" "1.5", false, "U+2013 is a Unicode minus or dash: type the ASCII '-'"},
        {"\xe2\x80\x90" "2", false, "U+2010 is a Unicode minus or dash: type the ASCII '-'"},
        {"\xe2\x80\x95" "2", false, "U+2015 is a Unicode minus or dash: type the ASCII '-'"},
        {"\xe2\x9e\x96" "2", false, "U+2796 is a Unicode minus or dash: type the ASCII '-'"},
        {"\xef\xb9\x98" "2", false, "U+FE58 is a Unicode minus or dash: type the ASCII '-'"},
        {"\xef\xb9\xa3" "2", false, "U+FE63 is a Unicode minus or dash: type the ASCII '-'"},
        {"\xef\xbc\x8d" "2", false, "U+FF0D is a Unicode minus or dash: type the ASCII '-'"},
        {"1.5\xc2\xa0" "2", false, "U+00A0 is a Unicode space: separate numbers with ordinary spaces"},
        {"1.5\xe2\x80\xaf" "2", false, "U+202F is a Unicode space: separate numbers with ordinary spaces"},
        {"1\xc2\x85" "2", false, "U+0085 is a Unicode space: separate numbers with ordinary spaces"},
        {"1\xe1\x9a\x80" "2", false, "U+1680 is a Unicode space: separate numbers with ordinary spaces"},
        {"1\xe2\x80\x80" "2", false, "U+2000 is a Unicode space: separate numbers with ordinary spaces"},
        {"1\xe2\x80\x8b" "2", false, "U+200B is a Unicode space: separate numbers with ordinary spaces"},
        {"1\xe2\x80\xa8" "2", false, "U+2028 is a Unicode space: separate numbers with ordinary spaces"},
        {"1\xe2\x80\xa9" "2", false, "U+2029 is a Unicode space: separate numbers with ordinary spaces"},
        {"1\xe2\x81\x9f" "2", false, "U+205F is a Unicode space: separate numbers with ordinary spaces"},
        {"1\xe3\x80\x80" "2", false, "U+3000 is a Unicode space: separate numbers with ordinary spaces"},
        {"\xef\xbc\x91\xef\xbc\x8e\xef\xbc\x95", false,
         "U+FF11 is a full-width character: type digits and the full stop in ASCII"},
        {"1\xef\xbc\x8e" "5", false, "U+FF0E is a full-width character: type digits and the full stop in ASCII"},
        {"1\xef\xbd\x9e", false, "U+FF5E is a full-width character: type digits and the full stop in ASCII"},
        {"1\xe3\x80\x82" "5", false, "U+3002 is a full-width character: type digits and the full stop in ASCII"},
        {"1,5", false, "numbers are separated by white space and the decimal mark is a full stop"},
        // the first that applies: an escape sequence before a comma, a dash before a space
        {"1,5\x1b[A", false, "arrow keys do not edit here; use Backspace"},
        {"\xe2\x88\x92" "1\xc2\xa0" "2", false, "U+2212 is a Unicode minus or dash: type the ASCII '-'"},
        // nothing to say
        {"2x", false, nullptr},
        {"\xc3\xa9", false, nullptr},
        {"\xef\xbd\x9f", false, nullptr}, // U+FF5F, past the full-width forms of ASCII
        {"\xe2\x80\x8c", false, nullptr}, // U+200C, a joiner, not a space
        {"\xe2\x80\x8f", false, nullptr},
        {"\xff", true, nullptr},
        {"\xef\xbb", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        char out[numex::kHintSize];
        bool found = numex::hint(c.token.data(), c.token.size(), c.at_input_start, out);
        ASSERT_EQ(found, c.hint != nullptr);
        if (found) {
            EXPECT_STREQ(out, c.hint);
        }
    }
    char out[numex::kHintSize];
    ASSERT_TRUE(numex::argument_hint("\xe2\x80\x94trace", 8, out));
    EXPECT_STREQ(out, "U+2014 is a Unicode dash: options start with the ASCII '-'");
    EXPECT_FALSE(numex::argument_hint("-x", 2, out));
}

TEST(TokenReader, FailedWaitIsAReadError)
{
    PipeInput input("5 6\n", 100);
    numex::TokenReader reader(input.fd);
    injected_read_errors = {EAGAIN};
    injected_poll_errors = {ENOMEM};
    int n = 0;
    EXPECT_EQ(reader.read(n), ReadResult::read_error);
    EXPECT_EQ(reader.error(), ENOMEM);
    injected_read_errors.clear();
    injected_poll_errors.clear();
}

// The longest token allowed is read whole and keeps its value; one byte more
// is refused without reading the rest, and the buffer never holds more than
// the limit plus one block. A token that arrives whole within one block,
// where fast_float finds its end, is held to the same limit.
TEST(TokenReader, TokensUpToTheLimit)
{
    struct Case {
        std::size_t block;
        std::size_t limit;
        std::size_t length; // of a token of digits after "0."
        ReadResult result;
        std::size_t chunk; // bytes the pipe delivers at a time
    };
    const Case cases[] = {
        {4, 16, 14, ReadResult::number, 13},   {4, 16, 15, ReadResult::too_long, 13},
        {64, 16, 14, ReadResult::number, 13},  {64, 16, 15, ReadResult::too_long, 13},
        {64, 16, 14, ReadResult::number, 100}, {64, 16, 15, ReadResult::too_long, 100},
        {3, 100, 98, ReadResult::number, 13},  {3, 100, 99, ReadResult::too_long, 13},
        {7, 1000, 5000, ReadResult::too_long, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("block " + std::to_string(c.block) + ", limit " + std::to_string(c.limit) + ", token " +
                     std::to_string(c.length + 2) + ", chunk " + std::to_string(c.chunk));
        std::string token = "0." + std::string(c.length, '3');
        PipeInput input("1 " + token + " 2", c.chunk);
        numex::TokenReader reader(input.fd, c.block, c.limit);
        double x = 0.0;
        ASSERT_EQ(reader.read(x), ReadResult::number);
        ASSERT_EQ(reader.read(x), c.result);
        EXPECT_LE(reader.buffer_size(), std::max(c.block, c.limit + c.block));
        if (c.result == ReadResult::number) {
            EXPECT_TRUE(numex_test::same_bits(x, std::strtod(token.c_str(), nullptr)));
            ASSERT_EQ(reader.read(x), ReadResult::number);
            EXPECT_EQ(x, 2.0);
        }
    }
}

// The program's own limit: a megabyte-long number is still a number.
TEST(TokenReader, OneMebibyteTokenIsANumber)
{
    std::string token = "0." + std::string(numex::TokenReader::kMaxToken - 3, '0') + "1";
    ASSERT_EQ(token.size(), numex::TokenReader::kMaxToken);
    for (std::size_t extra : {0, 1}) {
        PipeInput input(token + std::string(extra, '0') + "\n", 65536);
        numex::TokenReader reader(input.fd);
        double x = 0.0;
        EXPECT_EQ(reader.read(x), extra == 0 ? ReadResult::number : ReadResult::too_long);
        EXPECT_LE(reader.buffer_size(), numex::TokenReader::kMaxToken + 65536);
    }
}

// A NUL byte where a token starts or goes on ends the reading there, with
// its position counted from 1; a UTF-16 byte-order mark at the start is
// named first, before its NUL bytes.
TEST(TokenReader, InputThatIsNotText)
{
    struct Case {
        std::string text;
        std::size_t block;
        int good_tokens; // read before the failure
        ReadResult result;
        unsigned long long position; // of the NUL byte
    };
    const Case cases[] = {
        {std::string("\0\0\0", 3), 64, 0, ReadResult::not_text, 1},
        {std::string("1.5 2\0 0.001\n", 14), 64, 1, ReadResult::not_text, 6},
        {std::string("1.5 2\0 0.001\n", 14), 2, 1, ReadResult::not_text, 6},
        {std::string("1 2 3 4\n \0", 10), 3, 4, ReadResult::not_text, 10},
        {std::string("\xff\xfe" "2\0 \0", 6), 64, 0, ReadResult::utf16, 0},
        {std::string("\xfe\xff\0" "2\0 ", 6), 64, 0, ReadResult::utf16, 0},
        {std::string("\xfe\xff", 2), 1, 0, ReadResult::utf16, 0},
        // a UTF-16 mark later in the input is only a token that is not a number
        {std::string("1 \xff\xfe" "2", 5), 64, 1, ReadResult::not_a_number, 0},
        {std::string("\xff" "2\0", 3), 64, 0, ReadResult::not_text, 3},
        {std::string("\xfe" "2", 2), 64, 0, ReadResult::not_a_number, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        PipeInput input(c.text, 1);
        numex::TokenReader reader(input.fd, c.block);
        double x = 0.0;
        for (int i = 0; i < c.good_tokens; i++) {
            ASSERT_EQ(reader.read(x), ReadResult::number);
        }
        ASSERT_EQ(reader.read(x), c.result);
        if (c.result == ReadResult::not_text) {
            EXPECT_EQ(reader.nul_position(), c.position);
        }
    }
}

// An endless stream (/dev/zero, or digits from a broken producer) ends with
// the reader's verdict, not with all the memory.
TEST(TokenReader, EndlessInputEndsWithinTheLimit)
{
    int zero = open("/dev/zero", O_RDONLY);
    ASSERT_GE(zero, 0);
    {
        numex::TokenReader reader(zero);
        int n = 0;
        EXPECT_EQ(reader.read(n), ReadResult::not_text);
        EXPECT_EQ(reader.nul_position(), 1u);
    }
    close(zero);

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    pid_t writer = fork();
    if (writer == 0) {
        close(ends[0]);
        const std::string digits(4096, '7');
        while (write(ends[1], digits.data(), digits.size()) > 0) {
        }
        _exit(0);
    }
    close(ends[1]);
    {
        numex::TokenReader reader(ends[0]);
        double x = 0.0;
        EXPECT_EQ(reader.read(x), ReadResult::too_long);
        EXPECT_LE(reader.buffer_size(), numex::TokenReader::kMaxToken + 65536);
    }
    close(ends[0]);
    int status = 0;
    waitpid(writer, &status, 0);
}

// The first token and only that one is at the start of the input, where a
// byte-order mark is the editor's.
TEST(TokenReader, KnowsTheStartOfTheInput)
{
    PipeInput input("\xef\xbb\xbf" "2 3\n4", 2);
    numex::TokenReader reader(input.fd, 2);
    double x = 0.0;
    ASSERT_EQ(reader.read(x), ReadResult::not_a_number);
    EXPECT_TRUE(reader.token_at_input_start());
    ASSERT_EQ(reader.read(x), ReadResult::number);
    EXPECT_FALSE(reader.token_at_input_start());
    ASSERT_EQ(reader.read(x), ReadResult::number);
    EXPECT_FALSE(reader.token_at_input_start());
}

// What the output module writes to standard output, in a child whose
// descriptor 1 is a pipe, and the child's status after finish_output.
std::string output_of(const std::function<void()>& body, int& status)
{
    int ends[2];
    if (pipe(ends) != 0) {
        return "";
    }
    pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        dup2(ends[1], 1);
        close(ends[1]);
        body();
        // exit, not _exit, so that a coverage build writes its counts.
        std::exit(numex::finish_output("test", 0));
    }
    close(ends[1]);
    std::string text;
    char block[4096];
    ssize_t got;
    while ((got = read(ends[0], block, sizeof block)) > 0) {
        text.append(block, static_cast<std::size_t>(got));
    }
    close(ends[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return text;
}

// Formatted pieces and long texts arrive whole and in order, across the
// module's own buffer boundary.
TEST(Output, ArrivesWholeAndInOrder)
{
    std::string expected;
    std::string long_text(200000, 'x');
    for (int i = 0; i < 3000; i++) {
        expected += std::to_string(i) + " " + std::string(i % 50, '.') + "\n";
    }
    expected += long_text + "\n" + "1797693134862315708145274537783434442680832226525069591007360913839869024049" ;
    int status = -1;
    std::string got = output_of(
        [&] {
            for (int i = 0; i < 3000; i++) {
                numex::print("%d %s\n", i, std::string(static_cast<std::size_t>(i % 50), '.').c_str());
            }
            numex::put_line(long_text.c_str());
            numex::print("%.76s", "1797693134862315708145274537783434442680832226525069591007360913839869024049");
        },
        status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(got == expected) << got.size() << " bytes, expected " << expected.size();
}

// A write interrupted, or refused because a non-blocking descriptor is full,
// is made again; a failed wait is a failed write.
TEST(Platform, WriteWaitsAndRetries)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    injected_write_errors = {EINTR, EAGAIN};
    EXPECT_EQ(numex::platform::write_all(ends[1], "12", 2), 0);
    EXPECT_TRUE(injected_write_errors.empty());
    char got[3] = {};
    ASSERT_EQ(read(ends[0], got, 2), 2);
    EXPECT_STREQ(got, "12");

    injected_write_errors = {EAGAIN};
    injected_poll_errors = {ENOMEM};
    EXPECT_EQ(numex::platform::write_all(ends[1], "3", 1), -1);
    EXPECT_EQ(errno, ENOMEM);
    injected_write_errors.clear();
    injected_poll_errors.clear();
    close(ends[0]);
    close(ends[1]);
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
