#pragma once

// Hands documents to the desktop: a document opens with the application associated with it.

#include <functional>
#include <string>

class TAppControl
{
  public:
    // Receives the path of a document to open (exact bytes).
    using Opener = std::function<void(const std::string &path)>;

    TAppControl();

    // Opens the document with the desktop's associated application through the desktop's
    // opener (xdg-open), started with the path's exact bytes as its argument; nothing for an
    // empty path. Throws std::runtime_error when the opener cannot be started; what the
    // opener does then is left to the desktop, which reports its own failures.
    void ShellOpen(const std::string &path) const;

    // Test seam: replaces the opener of ShellOpen; an empty opener restores the desktop's.
    void SetOpener(Opener opener);

  private:
    Opener m_opener;
};

// The program's one document opener.
extern TAppControl AppControl;
