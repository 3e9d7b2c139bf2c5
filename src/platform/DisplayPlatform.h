#pragma once

// Which display the window starts on. A Wayland client sees the clipboard change only while it
// has the focus, unless the compositor offers a data-control protocol, which Qt does not
// speak; watching the clipboard while the user copies in another program therefore needs X11.
// In a Wayland session with XWayland, the window starts under XWayland when clipboard
// observation is on, unless the user chose a platform himself.

#include <string>
#include <vector>

// What the choice depends on, read from the environment and the command line.
struct TDisplaySession
{
    std::string WaylandDisplay;    // $WAYLAND_DISPLAY
    std::string X11Display;        // $DISPLAY (XWayland's, in a Wayland session)
    std::string ChosenPlatform;    // $QT_QPA_PLATFORM
    bool PlatformArgument = false; // "-platform" on the command line
};

TDisplaySession CurrentDisplaySession(int argc, char **argv);

// Whether to start on Qt's X11 platform ("xcb") for the clipboard's sake.
bool StartUnderXWayland(const TDisplaySession &session, bool observingClipboard);

// Whether observation cannot work where the window runs: a Wayland window with no X11 beside
// it (Setup says so).
bool ClipboardObservationNeedsX11(const std::string &platformName);
