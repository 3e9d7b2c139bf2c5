#include "SingleProc.h"

#include "ProgramStart.h"

TAppControl AppControl;

namespace {

// The desktop's opener rather than QDesktopServices, which takes the path as text and so
// loses the bytes of a name that is not valid UTF-8. An absolute path never begins with a
// dash, so it cannot be taken for an option.
void OpenWithDesktop(const std::string &path)
{
    StartDetached("xdg-open", {path});
}

} // namespace

TAppControl::TAppControl() : m_opener(OpenWithDesktop) {}

void TAppControl::ShellOpen(const std::string &path) const
{
    if (!path.empty())
        m_opener(path);
}

void TAppControl::SetOpener(Opener opener)
{
    m_opener = opener ? std::move(opener) : Opener(OpenWithDesktop);
}
