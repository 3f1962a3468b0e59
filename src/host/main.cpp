// The player's entry point: `vyloria [archive] [/debug]`. The command line is kept as the
// system gave it before the toolkit converts its own copy.
#include <wx/init.h>

#include <cstdlib>

#include "host/CommandLine.h"
#include "host/MainApp.h"

wxIMPLEMENT_APP_NO_MAIN(MainApp);

int main(int argc, char** argv) {
    host::CommandLine::Set(argc, argv);
    // The toolkit answers a start that failed with -1, which the system would report as 255.
    return wxEntry(argc, argv) == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
