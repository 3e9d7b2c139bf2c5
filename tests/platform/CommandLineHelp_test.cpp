/*
 * Checks how the arguments choose between showing help, showing the version and opening the
 * window, and what the two texts hold. Help wins over version in either order, a version request
 * after a folder still counts, and only exact option spellings are requests.
 */
#include "platform/CommandLineHelp.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

struct RequestCase
{
    std::vector<std::string> arguments; // after the program's name
    TCommandLineRequest expected;
};

// Prints the row's arguments, each followed by a space, so a failing row shows what was passed; a
// row without arguments prints nothing.
void PrintTo(const RequestCase &row, std::ostream *out)
{
    for (const std::string &argument : row.arguments)
        *out << argument << ' ';
}

class CommandLineRequestTest : public ::testing::TestWithParam<RequestCase>
{
};

TEST_P(CommandLineRequestTest, HelpWinsOverVersionAndFoldersStartTheWindow)
{
    std::vector<std::string> arguments = {"pelmora"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    // The pointers go into arguments, which is not changed after this loop, so they stay valid for
    // the call.
    std::vector<char *> argv;
    for (std::string &argument : arguments)
        argv.push_back(argument.data());
    EXPECT_EQ(CommandLineRequest(int(argv.size()), argv.data()), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CommandLineRequestTest,
    ::testing::Values(RequestCase{{}, TCommandLineRequest::Window},
                      RequestCase{{"/home/user/Videos"}, TCommandLineRequest::Window},
                      RequestCase{{"--help"}, TCommandLineRequest::Help},
                      RequestCase{{"-h"}, TCommandLineRequest::Help},
                      RequestCase{{"--version"}, TCommandLineRequest::Version},
                      RequestCase{{"/home/user/Videos", "--version"}, TCommandLineRequest::Version},
                      RequestCase{{"--version", "--help"}, TCommandLineRequest::Help},
                      // Near misses are folders (or nothing), never a request.
                      RequestCase{{"--helpful"}, TCommandLineRequest::Window},
                      RequestCase{{"-version"}, TCommandLineRequest::Window}));

TEST(CommandLineHelpText, NamesEveryRequestAndTheVersionIsOneLine)
{
    const QString help = CommandLineHelpText();
    EXPECT_TRUE(help.startsWith("Usage: pelmora "));
    for (const char *option : {"--help", "-h", "--version", "FOLDER"})
        EXPECT_TRUE(help.contains(option)) << option;
    // The version text is compared whole, trailing newline included, so it must be a single line.
    EXPECT_EQ(CommandLineVersionText(), "pelmora (Pelmora) 1.1.1.8\n");
}

} // namespace
