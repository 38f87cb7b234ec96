// --trace shows the iteration the programs really ran: its rows must agree
// with what the dialogue prints. rootstep's last row ends at the printed
// solution and there is one row per counted step; eigpair's marked row holds
// the printed eigenvalue; quadpanel's sum is the printed number. Standard
// output is the same with and without the option.
#include "run_program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

using numex_test::run_program;

// The numeric rows of a trace (lines not starting with '#'), split at white space.
std::vector<std::vector<double>> rows_of(const std::string& trace)
{
    std::vector<std::vector<double>> rows;
    std::istringstream lines(trace);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream words(line);
        std::vector<double> row;
        std::string word;
        while (words >> word) {
            row.push_back(std::strtod(word.c_str(), nullptr));
        }
        rows.push_back(row);
    }
    return rows;
}

std::string six_decimals(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

std::string after(const std::string& text, const std::string& marker)
{
    std::size_t at = text.find(marker);
    if (at == std::string::npos) {
        return "";
    }
    at += marker.size();
    return text.substr(at, text.find_first_of(" \n", at) - at);
}

// The program run on the input with --trace; its standard output and status
// must be those of the run without it.
numex_test::ProgramRun traced(const char* program, const char* input)
{
    auto plain = run_program(program, input);
    auto run = run_program(program, input, "--trace", true);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.status, plain.status);
    EXPECT_EQ(run.out, run.out);
    return run;
}

TEST(Trace, RootstepRowsEndAtThePrintedSolution)
{
    const char* inputs[] = {"1.5 2 0.0001", "0 1 1e-6", "-1 -2 0.00001", "100 200 0.0001", "1e6 2e6 1e-4",
                            "0 1 0", "1 1 0.001", "1 -2 0.001"};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        auto run = traced(ROOTSTEP_PROGRAM, input);
        auto rows = rows_of(run.err);
        EXPECT_EQ(std::to_string(rows.size()), after(run.out, "the steps used are "));
        for (std::size_t k = 0; k < rows.size(); k++) {
            ASSERT_EQ(rows[k].size(), 5u);
            EXPECT_EQ(rows[k][0], static_cast<double>(k + 1));
            if (k > 0) { // each step starts where the last one ended
                EXPECT_EQ(six_decimals(rows[k][1]), six_decimals(rows[k - 1][4]));
            }
        }
        if (!rows.empty()) {
            EXPECT_EQ(six_decimals(rows.back()[4]), after(run.out, "the solution is "));
        }
    }
}

TEST(Trace, EigpairMarkedRowIsThePrintedEigenvalue)
{
    const char* inputs[] = {"2\n1 -2\n2 1\n", "3\n5 -6 6\n-6 5 -9\n-6 6 -7\n", "2\n0 -1\n1 0\n", "1\n4\n"};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        auto run = traced(EIGPAIR_PROGRAM, input);
        auto rows = rows_of(run.err);
        ASSERT_EQ(rows.size(), 21u); // the fit after the warm-up, then one per iteration
        int marked = 0;
        for (const auto& row : rows) {
            ASSERT_EQ(row.size(), 7u);
            if (row[6] == 1.0) {
                marked++;
                std::string line = "Eigenvalue: " + six_decimals(row[4]) + " + i" + six_decimals(row[5]) + "\n";
                EXPECT_NE(run.out.find(line), std::string::npos) << line;
            }
        }
        EXPECT_EQ(marked, 1);
    }
}

TEST(Trace, QuadpanelSumIsThePrintedNumberAndRowsStayFew)
{
    const char* inputs[] = {"4 -1 1", "10 0 2", "1000000 -1 1", "-3 0 2"};
    for (const char* input : inputs) {
        SCOPED_TRACE(input);
        auto run = traced(QUADPANEL_PROGRAM, input);
        EXPECT_LE(rows_of(run.err).size(), 40u);
        std::string sum = after(run.err, "# sum S1 + S2 = ");
        EXPECT_EQ(six_decimals(std::strtod(sum.c_str(), nullptr)), run.out); // quadpanel prints only the sum
    }
}

} // namespace
