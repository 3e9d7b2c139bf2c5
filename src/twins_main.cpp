// pelmora-twins: the twin groups of folders on the command line (see TwinsCommand.h).

#include "twins/TwinsCommand.h"

int main(int argc, char **argv)
{
    return RunTwinsCommand(std::vector<std::string>(argv + 1, argv + argc), stdout, stderr);
}
