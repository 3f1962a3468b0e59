// The player's entry point: `vyloria [archive] [/debug]`. The command line is kept as the
// system gave it before the toolkit converts its own copy.
#include <wx/init.h>

#include "host/CommandLine.h"
#include "host/MainApp.h"

wxIMPLEMENT_APP_NO_MAIN(MainApp);

int main(int argc, char** argv) {
    host::CommandLine::Set(argc, argv);
    return wxEntry(argc, argv);
}
