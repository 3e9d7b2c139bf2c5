/*
 * Runs a program with an exact argument vector and a merged environment, waits for it to end, and
 * returns its exit code with its captured standard output and error. The environment strings and
 * the argv and envp pointer arrays are built before fork, so the child only opens files, moves
 * descriptors and execs. The output goes to files in a TestDir. Their contents are read after the
 * child ends, and the folder is removed when RunProgram returns.
 */
#include "RunProgram.h"

#include "TestDir.h"

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

ProgramRun RunProgram(const std::vector<std::string> &argv,
                      const std::vector<std::pair<std::string, std::string>> &env)
{
    // Everything the child needs is made before fork: after it only async-signal-safe calls.
    std::vector<std::string> environment;
    // An inherited variable whose name is also in env is dropped, so each override appears once;
    // an entry without '=' counts its whole text as the name.
    for (char **variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::none_of(env.begin(), env.end(),
                         [&](const auto &set) { return set.first == name; }))
            environment.push_back(entry);
    }
    for (const auto &[name, value] : env)
        environment.push_back(name + "=" + value);
    // The pointers point into the strings of texts, which stay alive until RunProgram returns and
    // so past the exec.
    auto pointers = [](const std::vector<std::string> &texts) {
        std::vector<char *> list;
        for (const std::string &text : texts)
            list.push_back(const_cast<char *>(text.c_str()));
        list.push_back(nullptr);
        return list;
    };
    const std::vector<char *> args = pointers(argv), envp = pointers(environment);
    TestDir outputs;
    const std::string outFile = outputs / "out", errFile = outputs / "err";
    const pid_t child = ::fork();
    // Standard input reads /dev/null, so a program that waits for input sees end of file at once;
    // exit code 127 marks a failed open or exec.
    if (child == 0) {
        const int out = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int in = ::open("/dev/null", O_RDONLY);
        if (out < 0 || err < 0 || in < 0)
            ::_exit(127);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        ::execve(args[0], args.data(), envp.data());
        ::_exit(127);
    }
    ProgramRun run;
    int status = 0;
    // ExitCode stays -1 when fork or waitpid failed or the child ended by a signal; the output
    // files are read in every case.
    if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
        run.ExitCode = WEXITSTATUS(status);
    run.Out = FileContents(outFile);
    run.Err = FileContents(errFile);
    return run;
}
