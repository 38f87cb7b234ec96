// The programs with standard streams that fail: output that cannot be
// written (a full device, a closed descriptor, a pipe whose reader has gone
// while SIGPIPE is ignored), input that cannot be read (a directory, a closed
// descriptor), and standard output and standard error on one pipe, where the
// prompts must come before the error line. Each run is a fork and exec with
// the descriptors set up exactly; the program's standard error (and, for the
// shared pipe, its standard output) is captured whole.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <ostream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

enum class Fault {
    full_device,   // standard output is /dev/full
    closed_output, // standard output is closed
    broken_pipe,   // standard output is a pipe with no reader, SIGPIPE ignored
    directory,     // standard input is a directory
    closed_input,  // standard input is closed
    shared_pipe,   // standard output and standard error are one pipe
    full_errors,   // standard error is /dev/full (a trace that cannot be written)
};

struct Case {
    const char* name;
    const char* program;
    const char* input;
    Fault fault;
    const char* expected; // standard error (for shared_pipe: both streams)
    int status;
    const char* argument = nullptr; // one command-line argument, if any
};

const Case kCases[] = {
    {"eigpair_full_device", EIGPAIR_PROGRAM, "2\n1 -2\n2 1\n", Fault::full_device,
     "eigpair: cannot write output: No space left on device\n", 1},
    {"quadpanel_full_device", QUADPANEL_PROGRAM, "4 0 2\n", Fault::full_device,
     "quadpanel: cannot write output: No space left on device\n", 1},
    {"rootstep_full_device", ROOTSTEP_PROGRAM, "1.5 2 0.0001\n", Fault::full_device,
     "rootstep: cannot write output: No space left on device\n", 1},
    {"eigpair_closed_output", EIGPAIR_PROGRAM, "1\n5\n", Fault::closed_output,
     "eigpair: cannot write output: Bad file descriptor\n", 1},
    {"quadpanel_closed_output", QUADPANEL_PROGRAM, "4 0 2", Fault::closed_output,
     "quadpanel: cannot write output: Bad file descriptor\n", 1},
    {"rootstep_broken_pipe", ROOTSTEP_PROGRAM, "1.5 2 0.0001\n", Fault::broken_pipe,
     "rootstep: cannot write output: Broken pipe\n", 1},
    {"quadpanel_broken_pipe", QUADPANEL_PROGRAM, "4 0 2", Fault::broken_pipe,
     "quadpanel: cannot write output: Broken pipe\n", 1},
    {"eigpair_directory", EIGPAIR_PROGRAM, "", Fault::directory,
     "eigpair: cannot read input: Is a directory\n", 1},
    {"quadpanel_directory", QUADPANEL_PROGRAM, "", Fault::directory,
     "quadpanel: cannot read input: Is a directory\n", 1},
    {"rootstep_closed_input", ROOTSTEP_PROGRAM, "", Fault::closed_input,
     "rootstep: cannot read input: Bad file descriptor\n", 1},
    {"eigpair_prompts_before_error", EIGPAIR_PROGRAM, "2\n1 x", Fault::shared_pipe,
     "please input matrix size n:\nPlease input the 1 row\n"
     "eigpair: row 1, column 2 of the matrix must be a number, not \"x\"\n",
     1},
    {"rootstep_prompt_before_error", ROOTSTEP_PROGRAM, "1,5 2 0.1", Fault::shared_pipe,
     "input x0 x1 epsi\nrootstep: the starting point x0 must be a number, not \"1,5\"; numbers are "
     "separated by white space and the decimal mark is a full stop\n",
     1},
    {"quadpanel_result_then_nothing", QUADPANEL_PROGRAM, "4 -1 1", Fault::shared_pipe, "6.283220", 0},
    // The prompt could not be written and then the input is not a number:
    // one line, for the input, which is what the user must fix.
    {"rootstep_bad_input_and_full_device", ROOTSTEP_PROGRAM, "x 2 0.1", Fault::full_device,
     "rootstep: the starting point x0 must be a number, not \"x\"\n", 1},
    {"rootstep_trace_cannot_be_written", ROOTSTEP_PROGRAM, "1.5 2 0.0001\n", Fault::full_errors, "", 1, "--trace"},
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
    std::string captured;
    int status = -1;
};

Outcome run_with_fault(const Case& c)
{
    char path[] = "/tmp/numex-streams-XXXXXX";
    int input = mkstemp(path);
    std::string text = c.input;
    if (input < 0 || write(input, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        return {};
    }
    lseek(input, 0, SEEK_SET);
    unlink(path);

    int capture[2];
    int no_reader[2];
    if (pipe(capture) != 0 || pipe(no_reader) != 0) {
        return {};
    }
    close(no_reader[0]);
    pid_t child = fork();
    if (child == 0) {
        close(capture[0]);
        dup2(input, 0);
        dup2(capture[1], 2);
        switch (c.fault) {
        case Fault::full_device:
            dup2(open("/dev/full", O_WRONLY), 1);
            break;
        case Fault::closed_output:
            close(1);
            break;
        case Fault::broken_pipe:
            signal(SIGPIPE, SIG_IGN); // kept across exec
            dup2(no_reader[1], 1);
            break;
        case Fault::directory:
            dup2(open("/", O_RDONLY | O_DIRECTORY), 0);
            dup2(open("/dev/null", O_WRONLY), 1);
            break;
        case Fault::closed_input:
            close(0);
            dup2(open("/dev/null", O_WRONLY), 1);
            break;
        case Fault::shared_pipe:
            dup2(capture[1], 1);
            break;
        case Fault::full_errors:
            dup2(open("/dev/null", O_WRONLY), 1);
            dup2(open("/dev/full", O_WRONLY), 2);
            break;
        }
        for (int fd = 3; fd < 64; fd++) {
            close(fd);
        }
        execl(c.program, c.program, c.argument, static_cast<char*>(nullptr));
        _exit(127);
    }
    close(capture[1]);
    close(no_reader[1]);
    close(input);
    Outcome outcome;
    outcome.captured = read_all(capture[0]);
    close(capture[0]);
    int raw = 0;
    waitpid(child, &raw, 0);
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return outcome;
}

class Streams : public testing::TestWithParam<Case> {};

TEST_P(Streams, ReportsTheFaultAndFails)
{
    const Case& c = GetParam();
    Outcome outcome = run_with_fault(c);
    EXPECT_EQ(outcome.captured, c.expected);
    EXPECT_EQ(outcome.status, c.status);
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

INSTANTIATE_TEST_SUITE_P(Faults, Streams, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
