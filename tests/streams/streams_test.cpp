// The programs with their standard streams set up as users and other
// programs set them up: output that cannot be written (a full device, a
// closed descriptor, a pipe whose reader has gone while SIGPIPE is ignored),
// input that cannot be read (a directory, a closed descriptor), input that
// never ends (/dev/zero, an endless run of digits), descriptors left
// non-blocking with data that comes late or a reader that starts late, and
// standard output and standard error on one pipe, where everything must
// appear in the order it was written. Each run is a fork and exec with the
// descriptors set up exactly; what the run writes is captured whole.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <poll.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A sanitizer build reserves terabytes of address space for itself and uses
// memory of its own, so address-space limits and memory peaks say nothing
// about the program there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

enum class In {
    text,       // the case's input, from a file
    directory,  // a directory, which cannot be read
    closed,     // no descriptor 0
    late,       // a non-blocking pipe whose data comes after 300 ms
    zero,       // /dev/zero
    digits,     // an endless run of digits with no white space
};

enum class Out {
    shared,      // standard output and standard error are one pipe, captured
    null,        // /dev/null (standard error captured)
    full,        // /dev/full
    closed,      // no descriptor 1
    broken,      // a pipe with no reader, SIGPIPE ignored
    late_reader, // a non-blocking pipe of one page, read from after 300 ms
    errors_full, // /dev/null, and standard error /dev/full
};

struct Case {
    const char* name;
    const char* program;
    std::string input;
    In in;
    Out out;
    const char* expected; // standard error, for Out::shared both streams; null: see expected_text

    int status;
    std::vector<const char*> arguments = {};
    long address_space_mib = 0;      // a limit, when not 0
    const char* expected_out = "";   // standard output, for Out::late_reader
};

// Test names show the case's name, not its bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

std::string read_all(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

struct Outcome {
    std::string captured; // standard error, or both streams
    std::string out;      // standard output, for Out::late_reader
    int status = -1;
    long peak_kib = 0;    // the run's largest resident set
};

// Writes `text`, or an endless stream, into `fd` from a child of its own.
pid_t feeder(int fd, const std::string& text, bool endless, int delay_ms)
{
    pid_t child = fork();
    if (child == 0) {
        signal(SIGPIPE, SIG_DFL);
        usleep(static_cast<useconds_t>(delay_ms) * 1000);
        const std::string digits(4096, '7');
        const std::string& piece = endless ? digits : text;
        do {
            for (std::size_t at = 0; at < piece.size();) {
                pollfd ready = {fd, POLLOUT, 0};
                poll(&ready, 1, -1);
                ssize_t put = write(fd, piece.data() + at, piece.size() - at);
                if (put < 0 && errno != EAGAIN) {
                    _exit(0);
                }
                at += put > 0 ? static_cast<std::size_t>(put) : 0;
            }
        } while (endless);
        _exit(0);
    }
    return child;
}

Outcome run_case(const Case& c)
{
    int input = -1;
    pid_t writer = -1;
    int late[2] = {-1, -1};
    switch (c.in) {
    case In::text: {
        char path[] = "/tmp/numex-streams-XXXXXX";
        input = mkstemp(path);
        if (input < 0 || write(input, c.input.data(), c.input.size()) != static_cast<ssize_t>(c.input.size())) {
            return {};
        }
        lseek(input, 0, SEEK_SET);
        unlink(path);
        break;
    }
    case In::directory:
        input = open("/", O_RDONLY | O_DIRECTORY);
        break;
    case In::closed:
        break;
    case In::zero:
        input = open("/dev/zero", O_RDONLY);
        break;
    case In::late:
    case In::digits:
        if (pipe(late) != 0) {
            return {};
        }
        // O_NONBLOCK belongs to the open pipe, which the program shares.
        fcntl(late[0], F_SETFL, fcntl(late[0], F_GETFL) | O_NONBLOCK);
        input = late[0];
        break;
    }

    int capture[2];
    int no_reader[2];
    int out_pipe[2];
    if (pipe(capture) != 0 || pipe(no_reader) != 0 || pipe(out_pipe) != 0) {
        return {};
    }
    close(no_reader[0]);
    if (c.out == Out::late_reader) {
        fcntl(out_pipe[1], F_SETPIPE_SZ, 4096);
        fcntl(out_pipe[1], F_SETFL, fcntl(out_pipe[1], F_GETFL) | O_NONBLOCK);
    }
    pid_t child = fork();
    if (child == 0) {
        close(capture[0]);
        if (input >= 0) {
            dup2(input, 0);
        } else {
            close(0);
        }
        dup2(capture[1], 2);
        switch (c.out) {
        case Out::shared:
            dup2(capture[1], 1);
            break;
        case Out::null:
            dup2(open("/dev/null", O_WRONLY), 1);
            break;
        case Out::full:
            dup2(open("/dev/full", O_WRONLY), 1);
            break;
        case Out::closed:
            close(1);
            break;
        case Out::broken:
            signal(SIGPIPE, SIG_IGN); // kept across exec
            dup2(no_reader[1], 1);
            break;
        case Out::late_reader:
            dup2(out_pipe[1], 1);
            break;
        case Out::errors_full:
            dup2(open("/dev/null", O_WRONLY), 1);
            dup2(open("/dev/full", O_WRONLY), 2);
            break;
        }
        if (c.address_space_mib > 0) {
            rlimit limit = {static_cast<rlim_t>(c.address_space_mib) << 20, static_cast<rlim_t>(c.address_space_mib) << 20};
            setrlimit(RLIMIT_AS, &limit);
        }
        for (int fd = 3; fd < 64; fd++) {
            close(fd);
        }
        std::vector<char*> argv = {const_cast<char*>(c.program)};
        for (const char* argument : c.arguments) {
            argv.push_back(const_cast<char*>(argument));
        }
        argv.push_back(nullptr);
        execv(c.program, argv.data());
        _exit(127);
    }
    close(capture[1]);
    close(no_reader[1]);
    close(out_pipe[1]);
    if (late[1] >= 0) {
        writer = feeder(late[1], c.input, c.in == In::digits, c.in == In::late ? 300 : 0);
        close(late[1]);
    }
    if (input >= 0) {
        close(input);
    }
    Outcome outcome;
    if (c.out == Out::late_reader) {
        usleep(300 * 1000);
        outcome.out = read_all(out_pipe[0]);
    }
    close(out_pipe[0]);
    outcome.captured = read_all(capture[0]);
    close(capture[0]);
    int raw = 0;
    rusage usage = {};
    wait4(child, &raw, 0, &usage);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    outcome.peak_kib = usage.ru_maxrss;
    if (writer > 0) {
        kill(writer, SIGKILL);
        waitpid(writer, &raw, 0);
    }
    return outcome;
}

const std::string kLongDigits(1048577, '7');

// Every path that writes to standard error, with both streams on one pipe:
// the prompts already written come first, then the one line.
const Case kOrder[] = {
    {"eigpair_no_input", EIGPAIR_PROGRAM, "", In::text, Out::shared,
     "please input matrix size n:\neigpair: expected the matrix size n, a whole number\n", 1},
    {"eigpair_order_not_whole", EIGPAIR_PROGRAM, "3.0\n", In::text, Out::shared,
     "please input matrix size n:\neigpair: the matrix size n must be a whole number, not \"3.0\"\n", 1},
    {"eigpair_order_out_of_range", EIGPAIR_PROGRAM, "2147483648\n", In::text, Out::shared,
     "please input matrix size n:\neigpair: the matrix size n must lie between -2147483648 and 2147483647\n", 1},
    {"eigpair_entry_missing", EIGPAIR_PROGRAM, "2\n1 -2\n2", In::text, Out::shared,
     "please input matrix size n:\nPlease input the 1 row\nPlease input the 2 row\n"
     "eigpair: expected a number for row 2, column 2 of the matrix\n",
     1},
    {"eigpair_entry_not_a_number", EIGPAIR_PROGRAM, "2\n1 x", In::text, Out::shared,
     "please input matrix size n:\nPlease input the 1 row\n"
     "eigpair: row 1, column 2 of the matrix must be a number, not \"x\"\n",
     1},
    {"eigpair_entry_hint", EIGPAIR_PROGRAM, "2\n1 -2\n2 1,5\n", In::text, Out::shared,
     "please input matrix size n:\nPlease input the 1 row\nPlease input the 2 row\n"
     "eigpair: row 2, column 2 of the matrix must be a number, not \"1,5\"; numbers are separated by white space "
     "and the decimal mark is a full stop\n",
     1},
    {"eigpair_out_of_memory", EIGPAIR_PROGRAM, "100000\n", In::text, Out::shared,
     "please input matrix size n:\neigpair: not enough memory for a matrix of size 100000\n", 1, {}, 256},
    {"eigpair_entry_too_long", EIGPAIR_PROGRAM, "2\n" + kLongDigits, In::text, Out::shared,
     "please input matrix size n:\nPlease input the 1 row\n"
     "eigpair: row 1, column 1 of the matrix is longer than 1048576 bytes\n",
     1},
    {"eigpair_nul", EIGPAIR_PROGRAM, std::string("2\n1 \0", 5), In::text, Out::shared,
     "please input matrix size n:\nPlease input the 1 row\neigpair: the input is not text: a NUL byte at byte 5\n", 1},
    {"eigpair_utf16", EIGPAIR_PROGRAM, std::string("\xff\xfe" "2\0", 4), In::text, Out::shared,
     "please input matrix size n:\neigpair: the input is UTF-16 text; save it as plain text\n", 1},
    {"eigpair_cannot_read", EIGPAIR_PROGRAM, "", In::directory, Out::shared,
     "please input matrix size n:\neigpair: cannot read input: Is a directory\n", 1},
    {"eigpair_unknown_option", EIGPAIR_PROGRAM, "2\n", In::text, Out::shared,
     "eigpair: unknown option '--x'; try 'eigpair --help'\n", 2, {"--x"}},
    {"quadpanel_no_input", QUADPANEL_PROGRAM, "4 0", In::text, Out::shared,
     "quadpanel: expected three numbers: the panel count m, then the interval ends a and b\n", 1},
    {"quadpanel_count_not_a_number", QUADPANEL_PROGRAM, "four 0 2", In::text, Out::shared,
     "quadpanel: the panel count m must be a number, not \"four\"\n", 1},
    {"quadpanel_end_not_a_number", QUADPANEL_PROGRAM, "4 0 2x", In::text, Out::shared,
     "quadpanel: the interval end b must be a number, not \"2x\"\n", 1},
    {"quadpanel_nan_count", QUADPANEL_PROGRAM, "-nan 0 2", In::text, Out::shared,
     "quadpanel: the panel count m must be a number of panels, not NaN\n", 1},
    {"quadpanel_count_too_large", QUADPANEL_PROGRAM, "2147483648 0 2", In::text, Out::shared,
     "quadpanel: the panel count m must be a number no greater than 2147483647\n", 1},
    {"quadpanel_out_of_memory", QUADPANEL_PROGRAM, "100000000 0 2", In::text, Out::shared,
     "quadpanel: not enough memory for 100000000 panels\n", 1, {}, 256},
    {"quadpanel_too_long", QUADPANEL_PROGRAM, "4 0 " + kLongDigits, In::text, Out::shared,
     "quadpanel: the interval end b is longer than 1048576 bytes\n", 1},
    {"quadpanel_nul", QUADPANEL_PROGRAM, std::string("4\0", 2), In::text, Out::shared,
     "quadpanel: the input is not text: a NUL byte at byte 2\n", 1},
    {"quadpanel_cannot_read", QUADPANEL_PROGRAM, "", In::closed, Out::shared,
     "quadpanel: cannot read input: Bad file descriptor\n", 1},
    {"quadpanel_unexpected_argument", QUADPANEL_PROGRAM, "4 0 2", In::text, Out::shared,
     "quadpanel: unexpected argument 'x'; try 'quadpanel --help'\n", 2, {"x"}},
    {"rootstep_no_input", ROOTSTEP_PROGRAM, "1 2", In::text, Out::shared,
     "input x0 x1 epsi\nrootstep: expected three numbers: the starting points x0 and x1, then the tolerance epsi\n", 1},
    {"rootstep_not_a_number", ROOTSTEP_PROGRAM, "1,5 2 0.1", In::text, Out::shared,
     "input x0 x1 epsi\nrootstep: the starting point x0 must be a number, not \"1,5\"; numbers are "
     "separated by white space and the decimal mark is a full stop\n",
     1},
    {"rootstep_too_long", ROOTSTEP_PROGRAM, kLongDigits, In::text, Out::shared,
     "input x0 x1 epsi\nrootstep: the starting point x0 is longer than 1048576 bytes\n", 1},
    {"rootstep_nul", ROOTSTEP_PROGRAM, std::string("1 2 \0", 5), In::text, Out::shared,
     "input x0 x1 epsi\nrootstep: the input is not text: a NUL byte at byte 5\n", 1},
    {"rootstep_utf16", ROOTSTEP_PROGRAM, std::string("\xfe\xff\0" "1", 4), In::text, Out::shared,
     "input x0 x1 epsi\nrootstep: the input is UTF-16 text; save it as plain text\n", 1},
    {"rootstep_cannot_read", ROOTSTEP_PROGRAM, "", In::directory, Out::shared,
     "input x0 x1 epsi\nrootstep: cannot read input: Is a directory\n", 1},
    {"rootstep_argument_after_options_end", ROOTSTEP_PROGRAM, "", In::text, Out::shared,
     "rootstep: unexpected argument '--trace'; try 'rootstep --help'\n", 2, {"--", "--trace"}},
    // The trace header and rows come after the prompt and before the results.
    {"rootstep_trace", ROOTSTEP_PROGRAM, "0 1 0.99", In::text, Out::shared,
     "input x0 x1 epsi\n"
     "#  step          iterate       f(iterate)       correction     next iterate\n"
     "      1                0               -1              0.5             -0.5\n"
     "the solution is -0.500000 \nthe steps used are 1 \n",
     0, {"--trace"}},
    {"rootstep_trace_no_step", ROOTSTEP_PROGRAM, "0 1 1", In::text, Out::shared,
     "input x0 x1 epsi\n#  step          iterate       f(iterate)       correction     next iterate\n"
     "the solution is 0.000000 \nthe steps used are 0 \n",
     0, {"--trace"}},
    {"quadpanel_trace", QUADPANEL_PROGRAM, "1 -1 1", In::text, Out::shared,
     "# m = 1, panels = 1, half-width 1/m = 1, node offset 1/(sqrt(3) m) = 0.57735026918962584\n"
     "#  panel                  centre          node centre+d          node centre-d"
     "            f(centre+d)            f(centre-d)\n"
     "       0                       0     0.57735026918962584    -0.57735026918962584      2.9999999999999996"
     "      2.9999999999999996\n"
     "# S1 = 2.9999999999999996, S2 = 2.9999999999999996 (each node sum divided by m)\n"
     "# sum S1 + S2 = 5.9999999999999991\n"
     "# exact 4 (atan b - atan a) = 6.2831853071795862\n"
     "# difference sum - exact = -0.28318530717958712\n"
     "6.000000",
     0, {"--trace"}},
    {"eigpair_trace_order_zero", EIGPAIR_PROGRAM, "0", In::text, Out::shared, nullptr, 0, {"--trace"}},
};

// Output that does not arrive, and input that cannot be read or never ends.
const Case kFaults[] = {
    {"eigpair_full_device", EIGPAIR_PROGRAM, "2\n1 -2\n2 1\n", In::text, Out::full,
     "eigpair: cannot write output: No space left on device\n", 1},
    {"quadpanel_full_device", QUADPANEL_PROGRAM, "4 0 2\n", In::text, Out::full,
     "quadpanel: cannot write output: No space left on device\n", 1},
    {"rootstep_full_device", ROOTSTEP_PROGRAM, "1.5 2 0.0001\n", In::text, Out::full,
     "rootstep: cannot write output: No space left on device\n", 1},
    {"eigpair_closed_output", EIGPAIR_PROGRAM, "1\n5\n", In::text, Out::closed,
     "eigpair: cannot write output: Bad file descriptor\n", 1},
    {"quadpanel_closed_output", QUADPANEL_PROGRAM, "4 0 2", In::text, Out::closed,
     "quadpanel: cannot write output: Bad file descriptor\n", 1},
    {"rootstep_broken_pipe", ROOTSTEP_PROGRAM, "1.5 2 0.0001\n", In::text, Out::broken,
     "rootstep: cannot write output: Broken pipe\n", 1},
    {"quadpanel_broken_pipe", QUADPANEL_PROGRAM, "4 0 2", In::text, Out::broken,
     "quadpanel: cannot write output: Broken pipe\n", 1},
    {"eigpair_directory", EIGPAIR_PROGRAM, "", In::directory, Out::null,
     "eigpair: cannot read input: Is a directory\n", 1},
    {"quadpanel_directory", QUADPANEL_PROGRAM, "", In::directory, Out::null,
     "quadpanel: cannot read input: Is a directory\n", 1},
    {"rootstep_closed_input", ROOTSTEP_PROGRAM, "", In::closed, Out::null,
     "rootstep: cannot read input: Bad file descriptor\n", 1},
    // The prompt could not be written and then the input is not a number:
    // one line, for the input, which is what the user must fix.
    {"rootstep_bad_input_and_full_device", ROOTSTEP_PROGRAM, "x 2 0.1", In::text, Out::full,
     "rootstep: the starting point x0 must be a number, not \"x\"\n", 1},
    // --help and --version whose text cannot be written.
    {"eigpair_help_full_device", EIGPAIR_PROGRAM, "", In::text, Out::full,
     "eigpair: cannot write output: No space left on device\n", 1, {"--help"}},
    {"quadpanel_version_full_device", QUADPANEL_PROGRAM, "", In::text, Out::full,
     "quadpanel: cannot write output: No space left on device\n", 1, {"--version"}},
    {"rootstep_help_broken_pipe", ROOTSTEP_PROGRAM, "", In::text, Out::broken,
     "rootstep: cannot write output: Broken pipe\n", 1, {"--help"}},
    {"rootstep_version_closed_output", ROOTSTEP_PROGRAM, "", In::text, Out::closed,
     "rootstep: cannot write output: Bad file descriptor\n", 1, {"--version"}},
    // Input that never ends: the first NUL byte, or a token past the limit.
    {"eigpair_dev_zero", EIGPAIR_PROGRAM, "", In::zero, Out::null,
     "eigpair: the input is not text: a NUL byte at byte 1\n", 1},
    {"eigpair_endless_digits", EIGPAIR_PROGRAM, "", In::digits, Out::null,
     "eigpair: the matrix size n is longer than 1048576 bytes\n", 1},
    {"rootstep_endless_digits", ROOTSTEP_PROGRAM, "", In::digits, Out::null,
     "rootstep: the starting point x0 is longer than 1048576 bytes\n", 1},
    // A non-blocking standard input whose data comes late is waited for.
    {"eigpair_late_input", EIGPAIR_PROGRAM, "2\n1 -2\n2 1\n", In::late, Out::shared,
     "please input matrix size n:\nPlease input the 1 row\nPlease input the 2 row\nEigenvalue: 1.000000 + i2.000000\n"
     "The eigenvalue is:\n-0.734601 + i*-1.000000 \n-1.000000 + i*0.734601 \n",
     0},
    {"rootstep_late_input", ROOTSTEP_PROGRAM, "1.5 2 0.0001\n", In::late, Out::shared,
     "input x0 x1 epsi\nthe solution is 1.879385 \nthe steps used are 5 \n", 0},
    // A trace that cannot be written turns a good run into a failure.
    {"rootstep_trace_cannot_be_written", ROOTSTEP_PROGRAM, "1.5 2 0.0001\n", In::text, Out::errors_full, "", 1,
     {"--trace"}},
    // Standard error that cannot be written leaves any other status alone.
    {"rootstep_usage_error_cannot_be_written", ROOTSTEP_PROGRAM, "", In::text, Out::errors_full, "", 2, {"--bogus"}},
};

// Arguments are shown on one line, in plain ASCII, shortened when long.
const std::string kLongArgument(102400, 'a');

const Case kArguments[] = {
    {"newline", ROOTSTEP_PROGRAM, "", In::text, Out::shared,
     "rootstep: unknown option '--foo\\x0abar'; try 'rootstep --help'\n", 2, {"--foo\nbar"}},
    {"escape_sequence", ROOTSTEP_PROGRAM, "", In::text, Out::shared,
     "rootstep: unknown option '-\\x1b[2J\\x1b]0;owned\\x07'; try 'rootstep --help'\n", 2, {"-\x1b[2J\x1b]0;owned\a"}},
    {"long", ROOTSTEP_PROGRAM, "", In::text, Out::shared,
     "rootstep: unexpected argument 'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa'... (102400 bytes); try 'rootstep --help'\n", 2,
     {kLongArgument.c_str()}},
    {"quote_inside", EIGPAIR_PROGRAM, "", In::text, Out::shared,
     "eigpair: unknown option '--it\\'s'; try 'eigpair --help'\n", 2, {"--it's"}},
    {"em_dash", QUADPANEL_PROGRAM, "", In::text, Out::shared,
     "quadpanel: unexpected argument '<U+2014>trace'; U+2014 is a Unicode dash: options start with the ASCII '-'; "
     "try 'quadpanel --help'\n",
     2, {"\xe2\x80\x94trace"}},
    {"lone_dash", QUADPANEL_PROGRAM, "", In::text, Out::shared,
     "quadpanel: unexpected argument '-'; try 'quadpanel --help'\n", 2, {"-"}},
};

class Order : public testing::TestWithParam<Case> {};
class Faults : public testing::TestWithParam<Case> {};
class Arguments : public testing::TestWithParam<Case> {};

// eigpair --trace for n = 0: the prompt, the header, then 21 rows of NaN
// (the zero-length fit is 0/0), the twentieth marked as the one printed,
// then the results.
std::string eigpair_trace_order_zero()
{
    std::string text = "please input matrix size n:\n"
                       "#it                    scale                        p                        q"
                       "                   Re lam                   Im lam printed\n";
    for (int k = 0; k <= 20; k++) {
        char row[256];
        std::snprintf(row, sizeof row, "%4d %24s %24s %24s %24s %24s %7d\n", k, "0", "nan", "nan", "nan", "nan",
                      k == 19 ? 1 : 0);
        text += row;
    }
    return text + "Eigenvalue: nan + inan\nThe eigenvalue is:\n";
}

void expect_outcome(const Case& c)
{
    if (kSanitized && c.address_space_mib > 0) {
        GTEST_SKIP() << "an address-space limit in a sanitizer build";
    }
    Outcome outcome = run_case(c);
    EXPECT_EQ(outcome.captured, c.expected != nullptr ? std::string(c.expected) : eigpair_trace_order_zero());
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.out, c.expected_out);
}

TEST_P(Order, OneStreamInTheOrderWritten)
{
    expect_outcome(GetParam());
}

TEST_P(Faults, ReportedOrWaitedFor)
{
    expect_outcome(GetParam());
}

TEST_P(Arguments, QuotedOnOneLine)
{
    expect_outcome(GetParam());
}

// The reader never holds more than the longest token plus one block, so an
// endless input ends with the program far below 16 MiB.
TEST(EndlessInput, StaysSmall)
{
    if (kSanitized) {
        GTEST_SKIP() << "a sanitizer build's memory is the sanitizer's";
    }
    for (const Case& c : kFaults) {
        if (c.in == In::zero || c.in == In::digits) {
            SCOPED_TRACE(c.name);
            Outcome outcome = run_case(c);
            EXPECT_EQ(outcome.status, 1);
            EXPECT_LT(outcome.peak_kib, 16 * 1024);
        }
    }
}

// A non-blocking standard output whose reader starts late: the program waits
// until the pipe has room, and every byte arrives, also of a write larger
// than the pipe (the results of 300 components), which the system takes in
// part.
TEST(LateReader, GetsEveryByte)
{
    std::string matrix = "300\n";
    std::string expected = "please input matrix size n:\n";
    for (int i = 0; i < 300; i++) {
        for (int j = 0; j < 300; j++) {
            matrix += i == j ? "1 " : "0 ";
        }
        matrix += "\n";
        expected += "Please input the " + std::to_string(i + 1) + " row\n";
    }
    Case c = {"eigpair_late_reader", EIGPAIR_PROGRAM, matrix, In::text, Out::late_reader, "", 0};
    Outcome outcome = run_case(c);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.captured, "");
    expected += "Eigenvalue: nan + inan\nThe eigenvalue is:\n";
    for (int i = 0; i < 300; i++) {
        expected += "1.000000 + i*nan \n";
    }
    ASSERT_GT(expected.size() - expected.find("Eigenvalue"), 4096u); // more than the pipe holds
    EXPECT_EQ(outcome.out, expected);
}

// With standard output a pipe (fully buffered, unlike a terminal) and
// standard input a pipe that stays open, each prompt must still arrive before
// the program waits for the answer: a program driving the dialogue, or a
// person behind a pager, would otherwise wait forever.
TEST(Prompts, ArriveBeforeEachWaitOnPipes)
{
    int to_program[2];
    int from_program[2];
    ASSERT_EQ(pipe(to_program), 0);
    ASSERT_EQ(pipe(from_program), 0);
    pid_t child = fork();
    if (child == 0) {
        dup2(to_program[0], 0);
        dup2(from_program[1], 1);
        for (int fd = 3; fd < 64; fd++) {
            close(fd);
        }
        execl(EIGPAIR_PROGRAM, EIGPAIR_PROGRAM, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(to_program[0]);
    close(from_program[1]);
    std::string seen;
    // Reads until `text` has arrived, for at most five seconds.
    auto wait_for = [&](const std::string& text) {
        for (int tries = 0; tries < 500 && seen.find(text) == std::string::npos; tries++) {
            pollfd ready = {from_program[0], POLLIN, 0};
            if (poll(&ready, 1, 10) == 1) {
                char buffer[256];
                ssize_t got = read(from_program[0], buffer, sizeof buffer);
                if (got <= 0) {
                    break;
                }
                seen.append(buffer, static_cast<std::size_t>(got));
            }
        }
        return seen.find(text) != std::string::npos;
    };
    const char* answers[] = {"2\n", "1 -2\n", "2 1\n"};
    const char* prompts[] = {"please input matrix size n:\n", "Please input the 1 row\n", "Please input the 2 row\n"};
    for (int step = 0; step < 3; step++) {
        EXPECT_TRUE(wait_for(prompts[step])) << "no prompt before the wait: " << seen;
        ASSERT_EQ(write(to_program[1], answers[step], std::strlen(answers[step])),
                  static_cast<ssize_t>(std::strlen(answers[step])));
    }
    EXPECT_TRUE(wait_for("-1.000000 + i*0.734601 \n")) << "results before the end of input: " << seen;
    close(to_program[1]);
    close(from_program[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
}

std::string case_name(const testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Streams, Order, testing::ValuesIn(kOrder), case_name);
INSTANTIATE_TEST_SUITE_P(Streams, Faults, testing::ValuesIn(kFaults), case_name);
INSTANTIATE_TEST_SUITE_P(Streams, Arguments, testing::ValuesIn(kArguments), case_name);

} // namespace
