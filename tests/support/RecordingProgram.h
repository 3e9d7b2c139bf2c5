#pragma once

// A small program of the test's own that stands in for a media tool: each run writes the
// arguments it got, each ended by a NUL byte, to a file of its own in a runs folder. The file
// is written beside and then renamed, so a run that shows is complete.

#include "TestDir.h"

#include <QTest>
#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

class RecordingProgram
{
  public:
    // Creates the program as dir/relative (folders included) and its runs folder beside it.
    RecordingProgram(TestDir &dir, const std::string &relative)
        : m_path(dir / relative), m_runs(dir.folder(relative + ".runs"))
    {
        dir.file(relative, "#!/bin/sh\n"
                           "out='" +
                               m_runs +
                               "run.'$$\n"
                               "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$out.part\"\n"
                               "mv \"$out.part\" \"$out\"\n");
        ::chmod(m_path.c_str(), 0755);
    }

    const std::string &Path() const { return m_path; }

    // Waits until count runs have finished (detached programs run on their own time) and
    // returns the arguments of every run finished by then; fewer when the wait ran out.
    std::vector<std::vector<std::string>> WaitForRuns(size_t count = 1) const
    {
        static_cast<void>(
            QTest::qWaitFor([this, count] { return RunFiles().size() >= count; }, 10000));
        std::vector<std::vector<std::string>> runs;
        for (const std::string &file : RunFiles())
            runs.push_back(ArgumentsIn(m_runs + file));
        return runs;
    }

  private:
    std::vector<std::string> RunFiles() const
    {
        std::vector<std::string> files;
        if (DIR *folder = ::opendir(m_runs.c_str())) {
            while (const dirent *entry = ::readdir(folder)) {
                const std::string name = entry->d_name;
                if (name.rfind("run.", 0) == 0 && name.find(".part") == std::string::npos)
                    files.push_back(name);
            }
            ::closedir(folder);
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    static std::vector<std::string> ArgumentsIn(const std::string &file)
    {
        std::ifstream in(file, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::string> arguments;
        for (size_t begin = 0, end; (end = bytes.find('\0', begin)) != std::string::npos;
             begin = end + 1)
            arguments.push_back(bytes.substr(begin, end - begin));
        return arguments;
    }

    std::string m_path;
    std::string m_runs;
};
