// The player's entry point: `vyloria [archive] [/debug]`.
#include "host/MainApp.h"

wxIMPLEMENT_APP(MainApp);
