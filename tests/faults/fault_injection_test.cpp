// Every allocation of every program, made to fail in turn: the program must
// print its "not enough memory" line and exit with status 1 (no crash, no
// sanitizer report, no result printed). The programs here are copies linked
// with fault_shim.cpp, where NUMEX_FAIL_ALLOCATION=k fails the k-th
// allocation that the program's own code makes. The same copies show that a
// close of standard output that fails after a good flush is still a failure.
#include "run_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <utility>

namespace {

using numex_test::run_program;

struct Case {
    const char* name;
    const char* program; // the copy with the shim
    const char* input;
    int allocations;     // how many the run makes; each is failed in turn
    int only;            // when not 0, fail only this allocation
    const char* message; // the start of every standard error line
};

const Case kCases[] = {
    // The reader's buffer, the row pointers, the rows, three window buffers
    // and the eigenvector's imaginary parts.
    {"eigpair", EIGPAIR_FAILING, "2\n1 -2\n2 1\n", 7, 0, "eigpair: not enough memory "},
    // The reader's buffer, the centres and the two arrays of node values.
    {"quadpanel", QUADPANEL_FAILING, "4 -1 1", 4, 0, "quadpanel: not enough memory "},
    // The largest panel count passes the range check and reaches the
    // allocation of its centres.
    {"quadpanel_largest_count", QUADPANEL_FAILING, "2147483647 0 2", 0, 2,
     "quadpanel: not enough memory for 2147483647 panels\n"},
    // The reader's buffer only.
    {"rootstep", ROOTSTEP_FAILING, "1.5 2 0.0001\n", 1, 0, "rootstep: not enough memory "},
};

// Test names show the case's name, not its bytes.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

class AllocationFailure : public testing::TestWithParam<Case> {};

TEST_P(AllocationFailure, EveryAllocationFailsCleanly)
{
    const Case& c = GetParam();
    unsetenv("NUMEX_FAIL_ALLOCATION");
    auto normal = c.only == 0 ? run_program(c.program, c.input) : numex_test::ProgramRun{};
    int first = c.only != 0 ? c.only : 1;
    int last = c.only != 0 ? c.only : c.allocations;
    for (int k = first; k <= last; k++) {
        SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
        setenv("NUMEX_FAIL_ALLOCATION", std::to_string(k).c_str(), 1);
        auto run = run_program(c.program, c.input, "", true);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        EXPECT_EQ(run.out.find("Eigenvalue"), std::string::npos);
        EXPECT_EQ(run.out.find("solution"), std::string::npos);
    }
    unsetenv("NUMEX_FAIL_ALLOCATION");
    if (c.only == 0) {
        // One allocation more than counted is never made: the run succeeds.
        setenv("NUMEX_FAIL_ALLOCATION", std::to_string(c.allocations + 1).c_str(), 1);
        auto run = run_program(c.program, c.input);
        unsetenv("NUMEX_FAIL_ALLOCATION");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, normal.out);
    }
}

// A token longer than the reader's 64 KiB block makes it grow its buffer;
// when that fails, the token is reported as too long for memory.
TEST(AllocationFailure, TokenLongerThanTheBlock)
{
    std::string input = std::string(70000, '7') + "\n";
    setenv("NUMEX_FAIL_ALLOCATION", "2", 1);
    auto run = run_program(EIGPAIR_FAILING, input, "", true);
    unsetenv("NUMEX_FAIL_ALLOCATION");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "eigpair: not enough memory to read the matrix size n\n");
}

// A checked run (--compare, --compare-trace) allocates for the student's
// files, the program's kept output and the report (and eigpair for the
// rounding bounds of its window): each allocation failed in turn is
// trouble (status 2) with one line on standard error, never a report on
// part of the output. Past the last one, the report is made.
TEST(AllocationFailure, CheckedRunIsTroubleNeverAPartialReport)
{
    struct {
        const char* name;
        const char* program;
        std::string input;
        int least; // allocations a checked run makes at least
    } cases[] = {
        {"rootstep", ROOTSTEP_FAILING, "1 2 0.001\n", 5},
        {"eigpair", EIGPAIR_FAILING, "2\n1 -2\n2 1\n", 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        unsetenv("NUMEX_FAIL_ALLOCATION");
        auto output = run_program(c.program, c.input);
        auto trace = run_program(c.program, c.input, "--trace", true);
        char output_file[] = "/tmp/numex-output-XXXXXX";
        char trace_file[] = "/tmp/numex-trace-XXXXXX";
        for (auto [path, text] : {std::pair<char*, std::string*>{output_file, &output.out}, {trace_file, &trace.err}}) {
            int fd = mkstemp(path);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(write(fd, text->data(), text->size()), static_cast<ssize_t>(text->size()));
            close(fd);
        }
        const std::string arguments = std::string("--compare ") + output_file + " --compare-trace " + trace_file;
        const std::string program = std::string(c.name) + ": ";
        int k = 1;
        for (;; k++) {
            SCOPED_TRACE("allocation " + std::to_string(k) + " fails");
            ASSERT_LT(k, 100) << "a checked run that never ends its allocations";
            setenv("NUMEX_FAIL_ALLOCATION", std::to_string(k).c_str(), 1);
            auto run = run_program(c.program, c.input, arguments, true);
            if (run.status != 2) {
                EXPECT_EQ(run.status, 0);
                EXPECT_EQ(run.err, "");
                EXPECT_EQ(run.out.rfind("Identical: your output is " + std::string(c.name) + "'s", 0), 0u) << run.out;
                break;
            }
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err.rfind(program, 0), 0u) << run.err;
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << "one line: " << run.err;
        }
        unsetenv("NUMEX_FAIL_ALLOCATION");
        // A report that does not reach its destination is trouble too.
        setenv("NUMEX_FAIL_CLOSE", "1", 1);
        auto unwritten = run_program(c.program, c.input, arguments, true);
        unsetenv("NUMEX_FAIL_CLOSE");
        EXPECT_EQ(unwritten.err, program + "cannot write output: Input/output error\n");
        EXPECT_EQ(unwritten.status, 2);
        unlink(output_file);
        unlink(trace_file);
        EXPECT_GT(k, c.least) << "the files, the reader, the kept output and the report each allocate";
    }
}

TEST(CloseFailure, AfterAGoodFlushIsStillAFailure)
{
    setenv("NUMEX_FAIL_CLOSE", "1", 1);
    auto run = run_program(QUADPANEL_FAILING, "4 -1 1", "", true);
    unsetenv("NUMEX_FAIL_CLOSE");
    EXPECT_EQ(run.out, "6.283220");
    EXPECT_EQ(run.err, "quadpanel: cannot write output: Input/output error\n");
    EXPECT_EQ(run.status, 1);
}

INSTANTIATE_TEST_SUITE_P(Programs, AllocationFailure, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace
