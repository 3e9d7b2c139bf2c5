#pragma once

// Hands files and programs to the desktop: a document opens with the application associated
// with it, a program starts detached with its own argument list. No shell is involved, so
// quotes, blanks, "$", ";" or a leading dash in a name cannot split or change a command.

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class TAppControl
{
  public:
    // Receives the path of a document to open (exact bytes).
    using Opener = std::function<void(const std::string &path)>;

    TAppControl();

    // Opens the document with the desktop's associated application; nothing for an empty
    // path. The outcome is left to the desktop, which reports its own failures.
    void ShellOpen(const std::string &path) const;

    // Starts program (a path, or a bare name looked up in PATH) detached from this process,
    // each argument passed on unchanged as one argument. Throws std::runtime_error naming the
    // program and the system's reason when it cannot be started.
    void StartProgram(const std::string &program, const std::vector<std::string> &arguments) const;

    // Test seam: replaces the opener of ShellOpen; an empty opener restores the desktop's.
    void SetOpener(Opener opener);

  private:
    Opener m_opener;
};

// The program's one launcher.
extern TAppControl AppControl;
