// The Qt platform that the program asks for on each desktop's session:
// XWayland on GNOME's Wayland session, Qt's own choice everywhere else and
// whenever the user chose.
#include "table_rows.h"
#include "ui/qt/qt_platform.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using flinear::test_rows::operator<<;
using flinear::test_rows::row_name;
using ui::qt::DesktopSession;

// Each row pairs a hand-built session with the exact platform string expected for it. The table
// calls platform_for_session on these values directly, so its results do not depend on the desktop
// that runs the tests. The tests after the table build an argument list instead and check how
// this_desktop_session fills in the command-line flag.
struct SessionCase {
    const char* name;
    DesktopSession session;
    std::string platform;
};

// The baseline for the GNOME rows. Most of them change one field of it, so a different result can
// be put down to that field.
DesktopSession gnome_wayland() {
    return {.session_type = "wayland", .current_desktop = "GNOME", .session_desktop = "gnome", .x_display = ":0"};
}

// Changes a fresh copy, so rows cannot affect each other. A plain function pointer is enough
// because the lambdas capture nothing.
DesktopSession gnome_wayland_with(void (*change)(DesktopSession&)) {
    DesktopSession session = gnome_wayland();
    change(session);
    return session;
}

class PlatformForSession : public testing::TestWithParam<SessionCase> {};

TEST_P(PlatformForSession, AsksForXWaylandOnlyOnGnomesWaylandSession) {
    EXPECT_EQ(ui::qt::platform_for_session(GetParam().session), GetParam().platform);
}

// The KDE and Weston rows keep an X display set, so their result comes from the desktop and not
// from a missing XWayland.
INSTANTIATE_TEST_SUITE_P(
    Table, PlatformForSession,
    testing::Values(
        SessionCase{"gnome_wayland", gnome_wayland(), "xcb;wayland"},
        SessionCase{"gnome_classic_wayland",
                    gnome_wayland_with([](DesktopSession& s) { s.current_desktop = "GNOME-Classic:GNOME"; }),
                    "xcb;wayland"},
        SessionCase{"ubuntu_gnome_wayland",
                    gnome_wayland_with([](DesktopSession& s) { s.current_desktop = "ubuntu:GNOME"; }), "xcb;wayland"},
        SessionCase{"gnome_named_only_by_the_session_desktop",
                    gnome_wayland_with([](DesktopSession& s) { s.current_desktop.clear(); }), "xcb;wayland"},
        SessionCase{"user_chose_wayland",
                    gnome_wayland_with([](DesktopSession& s) { s.chosen_platform = "wayland"; }), ""},
        SessionCase{"user_chose_xcb", gnome_wayland_with([](DesktopSession& s) { s.chosen_platform = "xcb"; }), ""},
        SessionCase{"platform_on_the_command_line",
                    gnome_wayland_with([](DesktopSession& s) { s.platform_on_command_line = true; }), ""},
        SessionCase{"gnome_wayland_without_xwayland",
                    gnome_wayland_with([](DesktopSession& s) { s.x_display.clear(); }), ""},
        SessionCase{"gnome_x11", gnome_wayland_with([](DesktopSession& s) { s.session_type = "x11"; }), ""},
        SessionCase{"kde_wayland", {.session_type = "wayland", .current_desktop = "KDE", .session_desktop = "KDE",
                                    .x_display = ":1"}, ""},
        SessionCase{"weston", {.session_type = "wayland", .x_display = ":0"}, ""},
        SessionCase{"no_session_at_all", {}, ""}),
    row_name);

TEST(ThisDesktopSession, FindsThePlatformOptionWithOneDashOrTwo) {
    for (const char* option : {"-platform", "--platform"}) {
        char program[] = "flinear";
        // argv needs writable char pointers, so the literal is copied into a string that outlives
        // the call.
        std::string option_text = option;
        char platform[] = "wayland";
        char* argv[] = {program, option_text.data(), platform, nullptr};
        EXPECT_TRUE(ui::qt::this_desktop_session(3, argv).platform_on_command_line) << option;
    }
    char program[] = "flinear";
    // Another option with a value gives the same argument count of 3, so the flag must depend on
    // the option's name.
    char other[] = "-style";
    char fusion[] = "fusion";
    char* argv[] = {program, other, fusion, nullptr};
    EXPECT_FALSE(ui::qt::this_desktop_session(3, argv).platform_on_command_line);
}

}  // namespace
