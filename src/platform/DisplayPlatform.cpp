/*
 * Reads the display environment and arguments and decides whether the window starts under
 * XWayland.
 */
#include "platform/DisplayPlatform.h"

#include <cstdlib>
#include <cstring>

namespace {

std::string EnvText(const char *name)
{
    const char *value = std::getenv(name);
    // An unset variable reads as empty, the same as one set to the empty string.
    return value ? value : "";
}

} // namespace

TDisplaySession CurrentDisplaySession(int argc, char **argv)
{
    TDisplaySession session{EnvText("WAYLAND_DISPLAY"), EnvText("DISPLAY"),
                            EnvText("QT_QPA_PLATFORM")};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            session.PlatformArgument = true;
    }
    return session;
}

bool StartUnderXWayland(const TDisplaySession &session, bool observingClipboard)
{
    // Every condition must hold: with observation on, WAYLAND_DISPLAY and DISPLAY both set, no
    // QT_QPA_PLATFORM and no platform option, the result is true.
    return observingClipboard && !session.WaylandDisplay.empty() && !session.X11Display.empty() &&
           session.ChosenPlatform.empty() && !session.PlatformArgument;
}

bool ClipboardObservationNeedsX11(const std::string &platformName)
{
    return platformName.starts_with("wayland");
}
