/*
 * Decides from the raw arguments whether the program prints its help, prints its version or opens
 * its window, and builds both printed texts.
 */
#include "CommandLineHelp.h"

#include "Version.h"

#include <QCoreApplication>
#include <cstring>

TCommandLineRequest CommandLineRequest(int argc, char **argv)
{
    // Version is only remembered, not returned, so a later help option still wins: for "--version
    // -h" the loop sets Version at the first argument, then returns Help at the second.
    TCommandLineRequest request = TCommandLineRequest::Window;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
            return TCommandLineRequest::Help;
        if (std::strcmp(argv[i], "--version") == 0)
            request = TCommandLineRequest::Version;
    }
    return request;
}

QString CommandLineHelpText()
{
    // The whole text is one translation key under the "CommandLine" context, so any change to its
    // wording no longer matches an existing translation.
    return QCoreApplication::translate(
        "CommandLine",
        "Usage: pelmora [OPTION]... [FOLDER]\n"
        "Explores media files: scans the folders of a folder list into one file list, shows\n"
        "the files that seem to exist twice and deletes, copies, moves and renames them.\n"
        "\n"
        "  FOLDER           the folder tree opens at this folder\n"
        "  --help, -h       this text\n"
        "  --version        the version\n"
        "\n"
        "Qt's own options, such as -platform and -style, are taken as well.\n"
        "\n"
        "Settings (pelmora.ini) and the folder list (pelmora.lst) are kept in\n"
        "$PELMORA_CONFIG_DIR when it is set, else beside the program when a pelmora.ini is\n"
        "there, else in $XDG_CONFIG_HOME/pelmora (normally ~/.config/pelmora).\n"
        "pelmora-twins finds the same twins without a window.\n");
}

QString CommandLineVersionText()
{
    return QStringLiteral("pelmora (Pelmora) %1\n").arg(QLatin1String(PelmoraVersion));
}
