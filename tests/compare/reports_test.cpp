// The reports of tests/compare/reports/, the table that the page's browser
// tests read too: for each NAME, the program (NAME's first word) run with
// --compare NAME.output and --compare-trace NAME.trace (each when it is there)
// on NAME.in prints NAME.report (standard output, then standard error) and
// exits with NAME.status. The students' outputs and traces were made by the
// programs of tests/compare/students/.
#include "run_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

using numex_test::read_file;
using numex_test::run_program;

std::string program_path(const std::string& name)
{
    if (name == "rootstep") {
        return ROOTSTEP_PROGRAM;
    }
    return name == "eigpair" ? EIGPAIR_PROGRAM : QUADPANEL_PROGRAM;
}

TEST(Reports, TheCommandLinePrintsEachReportOfTheTable)
{
    int cases = 0;
    for (const auto& entry : std::filesystem::directory_iterator(REPORTS_DIR)) {
        if (entry.path().extension() != ".report") {
            continue;
        }
        const std::string name = entry.path().stem().string();
        const std::string base = std::string(REPORTS_DIR) + "/" + name;
        SCOPED_TRACE(name);
        // A case may give an output, a trace or both.
        std::string arguments;
        if (std::filesystem::exists(base + ".output")) {
            arguments += " --compare '" + base + ".output'";
        }
        if (std::filesystem::exists(base + ".trace")) {
            arguments += " --compare-trace '" + base + ".trace'";
        }
        auto run = run_program(program_path(name.substr(0, name.find('_'))), read_file(base + ".in"), arguments, true);
        EXPECT_EQ(run.out + run.err, read_file(base + ".report"));
        EXPECT_EQ(std::to_string(run.status) + "\n", read_file(base + ".status"));
        cases++;
    }
    EXPECT_GE(cases, 25);
}

// What the command line says when a file name is missing or empty or names
// no file it can read, or the input is refused; and a checked run with only
// a trace, or with --trace too. (These are no dialogue cases: a directory
// and /dev/null are not the same on every system the dialogues run on.)
TEST(Reports, OptionsOfACheckedRun)
{
    struct {
        const char* arguments;
        const char* input;
        const char* out;
        const char* err; // its first line, or all of it when it has a line end
        int status;
    } cases[] = {
        {"--compare ''", "1 2 0.001\n", "", "rootstep: option '--compare' needs a file name: your program's standard output; try "
                             "'rootstep --help'\n", 2},
        {"--compare-trace", "1 2 0.001\n", "", "rootstep: option '--compare-trace' needs a file name: your program's trace; try "
                                "'rootstep --help'\n", 2},
        {"--compare-trace=", "1 2 0.001\n", "", "rootstep: option '--compare-trace' needs a file name: your program's trace; try "
                                 "'rootstep --help'\n", 2},
        {"--compare-trace=/dev/null", "1 2 0.001\n", "Your trace is empty: the file has no bytes. Give what your program "
                                      "wrote in the columns of rootstep --trace (on standard error, or wherever it "
                                      "prints its trace).\n", "", 1},
        // A file that cannot be read (here, a directory), and input that the
        // program refuses: trouble, with the reason, and no report.
        {"--compare-trace=/", "1 2 0.001\n", "", "rootstep: cannot read /: Is a directory\n", 2},
        {"--compare=/dev/null", "1 x 0.001\n", "", "rootstep: the starting point x1 must be a number, not \"x\"\n", 2},
        {"--trace --compare=/dev/null", "1 2 0.001\n", "Your output is empty; rootstep's has 3 lines, the first of them:\n"
                                        "  \"input x0 x1 epsi\"\n", "#  step", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        auto run = run_program(ROOTSTEP_PROGRAM, c.input, c.arguments, true);
        EXPECT_EQ(run.out, c.out);
        const std::string err = c.err;
        EXPECT_EQ(err.find('\n') == std::string::npos ? run.err.substr(0, err.size()) : run.err, err);
        EXPECT_EQ(run.status, c.status);
    }
}

// eigpair's rounding bounds with no window to bound: a matrix of order 0,
// whose trace still has its rows of nan, held against a trace alone.
TEST(Reports, ATraceOfOrderZero)
{
    auto trace = run_program(EIGPAIR_PROGRAM, "0\n", "--trace", true);
    char path[] = "/tmp/numex-trace-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, trace.err.data(), trace.err.size()), static_cast<ssize_t>(trace.err.size()));
    close(fd);
    auto run = run_program(EIGPAIR_PROGRAM, "0\n", std::string("--compare-trace ") + path, true);
    unlink(path);
    EXPECT_EQ(run.out, "Identical: every value of your trace's 21 rows is eigpair's, to the last bit.\n");
    EXPECT_EQ(run.status, 0);
}

} // namespace
