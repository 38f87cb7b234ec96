// When a program holds its console window open for Enter: only in a window
// made for it alone (a double-click in Explorer), never from a shell, with a
// redirected stream, or without a console (as under the tests).
#include "platform.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* how_started;
    unsigned long console_processes; // what GetConsoleProcessList counts (0: no console)
    bool input_is_console;
    bool output_is_console;
    bool holds;
};

const Case kCases[] = {
    {"a double-click: the console's only process", 1, true, true, true},
    {"from cmd.exe or PowerShell: the shell shares the console", 2, true, true, false},
    {"from a shell started by another program", 3, true, true, false},
    {"a double-click, then input redirected", 1, false, true, false},
    {"a double-click, then output redirected", 1, true, false, false},
    {"both streams redirected, as by a test or a pipe", 1, false, false, false},
    {"no console at all", 0, false, false, false},
    {"no console, streams said to be consoles", 0, true, true, false},
};

TEST(ConsoleWindow, HeldOnlyWhenMadeForTheProgramAlone)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.how_started);
        EXPECT_EQ(numex::platform::console_made_for_program(c.console_processes, c.input_is_console,
                                                            c.output_is_console),
                  c.holds);
    }
}

} // namespace
