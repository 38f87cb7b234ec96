// Every option alone and with every other, in both orders, for each program.
// The rules are those of GNU tools: --help and --version act where they
// stand, --trace waits for the dialogue, "--" ends the options (nothing may
// follow it), and the first argument that is not an option ends the run
// with status 2. The expected texts are the programs' golden files.
#include "run_program.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using numex_test::read_file;
using numex_test::run_program;

// What a command line must do.
enum class Effect { help, version, trace, plain, unknown, unexpected };

struct Case {
    const char* arguments;
    Effect effect;
    const char* named = ""; // the argument the error line names
};

const Case kCases[] = {
    {"--help", Effect::help},
    {"--version", Effect::version},
    {"--trace", Effect::trace},
    {"--", Effect::plain},
    {"--bogus", Effect::unknown, "--bogus"},
    {"--help --version", Effect::help},
    {"--version --help", Effect::version},
    {"--help --trace", Effect::help},
    {"--trace --help", Effect::help},
    {"--help --", Effect::help},
    {"-- --help", Effect::unexpected, "--help"},
    {"--help --bogus", Effect::help},
    {"--bogus --help", Effect::unknown, "--bogus"},
    {"--version --trace", Effect::version},
    {"--trace --version", Effect::version},
    {"--version --", Effect::version},
    {"-- --version", Effect::unexpected, "--version"},
    {"--version --bogus", Effect::version},
    {"--bogus --version", Effect::unknown, "--bogus"},
    {"--trace --", Effect::trace},
    {"-- --trace", Effect::unexpected, "--trace"},
    {"--trace --bogus", Effect::unknown, "--bogus"},
    {"--bogus --trace", Effect::unknown, "--bogus"},
    {"-- --bogus", Effect::unexpected, "--bogus"},
    {"--bogus --", Effect::unknown, "--bogus"},
    {"--trace --trace", Effect::trace},
    {"-- --", Effect::unexpected, "--"},
    {"-- 4", Effect::unexpected, "4"},
    {"4 --help", Effect::unexpected, "4"},
};

class CommandLine : public testing::TestWithParam<const char*> {};

TEST_P(CommandLine, EveryOptionWithEveryOther)
{
    const std::string program = GetParam();
    const std::string path = program == "eigpair" ? EIGPAIR_PROGRAM : program == "quadpanel" ? QUADPANEL_PROGRAM
                                                                                            : ROOTSTEP_PROGRAM;
    const std::string dialogues = std::string(NUMEX_SOURCE_DIR) + "/tests/" + program + "/dialogues/";
    const std::string input = read_file(dialogues + "option_trace.in");
    const std::string plain = read_file(dialogues + "option_trace.out");
    const std::string traced = read_file(dialogues + "option_trace.err");
    const std::string help = read_file(dialogues + "option_help.out");
    ASSERT_FALSE(plain.empty() || traced.empty() || help.empty());
    for (const Case& c : kCases) {
        SCOPED_TRACE(program + " " + c.arguments);
        auto run = run_program(path, input, c.arguments, true);
        std::string out;
        std::string err;
        int status = 0;
        switch (c.effect) {
        case Effect::help:
            out = help;
            break;
        case Effect::version:
            out = program + " (numex) " + NUMEX_VERSION + "\n";
            break;
        case Effect::trace:
            out = plain;
            err = traced;
            break;
        case Effect::plain:
            out = plain;
            break;
        case Effect::unknown:
        case Effect::unexpected:
            err = program + ": " + (c.effect == Effect::unknown ? "unknown option" : "unexpected argument") + " '" +
                  c.named + "'; try '" + program + " --help'\n";
            status = 2;
            break;
        }
        EXPECT_EQ(run.out, out);
        EXPECT_EQ(run.err, err);
        EXPECT_EQ(run.status, status);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, testing::Values("eigpair", "quadpanel", "rootstep"),
                         [](const testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

} // namespace
