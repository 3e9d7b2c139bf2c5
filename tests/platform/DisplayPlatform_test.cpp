/*
 * Checks the choice to run the window under XWayland so the clipboard can be observed: the choice
 * itself from a display session and the observation setting, how a platform argument is read from
 * the command line, and which platform names need X11 for observation.
 */
#include "platform/DisplayPlatform.h"

#include <gtest/gtest.h>

namespace {

struct TSessionCase
{
    const char *Title;
    TDisplaySession Session;
    bool Observing;
    bool XWayland;
};

// Clipboard observation in a Wayland session: the window goes to XWayland only when it is
// there, observation is on, and the user chose no platform himself.
TEST(DisplayPlatform, XWaylandOnlyForObservationInAWaylandSessionWithX11Beside)
{
    // Only the first row yields true; each other row changes exactly one of its conditions, so
    // every condition is shown to be needed on its own.
    const TSessionCase cases[] = {
        {"wayland with XWayland, observing", {"wayland-0", ":0", "", false}, true, true},
        {"not observing", {"wayland-0", ":0", "", false}, false, false},
        {"no XWayland", {"wayland-0", "", "", false}, true, false},
        {"an X11 session", {"", ":0", "", false}, true, false},
        {"a platform chosen in the environment",
         {"wayland-0", ":0", "wayland", false},
         true,
         false},
        {"a platform chosen on the command line", {"wayland-0", ":0", "", true}, true, false},
    };
    for (const TSessionCase &c : cases)
        EXPECT_EQ(StartUnderXWayland(c.Session, c.Observing), c.XWayland) << c.Title;
}

TEST(DisplayPlatform, CommandLinePlatformArgumentIsSeen)
{
    char program[] = "pelmora", option[] = "-platform", name[] = "wayland";
    char *argv[] = {program, option, name};
    EXPECT_TRUE(CurrentDisplaySession(3, argv).PlatformArgument);
    // With a count of one, only the program name is scanned, so the same array yields no platform
    // argument.
    EXPECT_FALSE(CurrentDisplaySession(1, argv).PlatformArgument);
}

TEST(DisplayPlatform, ObservationNeedsX11OnlyOnWayland)
{
    EXPECT_TRUE(ClipboardObservationNeedsX11("wayland"));
    EXPECT_TRUE(ClipboardObservationNeedsX11("wayland-egl"));
    EXPECT_FALSE(ClipboardObservationNeedsX11("xcb"));
    EXPECT_FALSE(ClipboardObservationNeedsX11("offscreen"));
}

} // namespace
