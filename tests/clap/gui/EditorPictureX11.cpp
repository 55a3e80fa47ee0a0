// Opens the editor in an X11 parent window through the CLAP module, as a Linux host does, and
// writes what it painted to a PPM file, for comparison with the Windows build's picture
// (scripts/test-windows.sh). Run under with-xvfb.sh.
//   clap_editor_picture FILE.ppm

#include "XParentWindow.h"
#include "host/PluginLibrary.h"
#include "host/TestHost.h"
#include "tests/support/PollUntil.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main (int argc, char* argv[])
{
    using namespace clap_abi;
    if (argc != 2)
        return std::fprintf (stderr, "usage: clap_editor_picture FILE.ppm\n"), 2;

    clap_test::XParentWindow parent (1700, 1100);
    clap_test::TestHost host (clap_test::veltraneLibrary().factory());
    const auto* gui = host.create() != nullptr ? host.extension<clap_plugin_gui> (extGui) : nullptr;
    clap_window window{};
    window.api = windowApiX11;
    window.x11 = parent.id();
    if (gui == nullptr || !gui->create (host.plugin(), windowApiX11, false) ||
        !gui->set_parent (host.plugin(), &window) || !gui->show (host.plugin()))
        return std::fprintf (stderr, "could not open the editor\n"), 1;

    // Until the editor has painted and a few more turns, so every part of it is drawn.
    int paintedTurns = 0;
    veltrane::test::pollUntil ([&] { return paintedTurns >= 20; },
                               [&]
                               {
                                   host.runMainLoop();
                                   const auto children = parent.children();
                                   if (children.size() == 1 && parent.colourCount (children[0]) > 4)
                                       ++paintedTurns;
                               });
    const auto children = parent.children();
    if (paintedTurns == 0 || children.size() != 1 || !parent.savePicture (children[0], argv[1]))
        return std::fprintf (stderr, "the editor did not paint\n"), 1;
    return 0;
}
