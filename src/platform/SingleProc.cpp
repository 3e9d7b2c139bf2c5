#include "SingleProc.h"

#include "Text.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

TAppControl AppControl;

namespace {

void OpenWithDesktop(const std::string &path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(ToDisplay(path)));
}

} // namespace

TAppControl::TAppControl() : m_opener(OpenWithDesktop) {}

void TAppControl::ShellOpen(const std::string &path) const
{
    if (!path.empty())
        m_opener(path);
}

void TAppControl::StartProgram(const std::string &program,
                               const std::vector<std::string> &arguments) const
{
    QStringList argumentList;
    argumentList.reserve(qsizetype(arguments.size()));
    for (const std::string &argument : arguments)
        argumentList.append(ToDisplay(argument));

    QProcess process;
    process.setProgram(ToDisplay(program));
    process.setArguments(argumentList);
    if (!process.startDetached())
        throw std::runtime_error("Cannot start \"" + program +
                                 "\": " + ToBytes(process.errorString()));
}

void TAppControl::SetOpener(Opener opener)
{
    m_opener = opener ? std::move(opener) : Opener(OpenWithDesktop);
}
