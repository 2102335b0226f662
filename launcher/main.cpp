// vlslaunch: the launcher program. The units start in link order (the
// control library, then the component units), run the launcher, and end in
// reverse.

#include "launcher/components/kit_application.h"
#include "launcher/launcher_form.h"
#include "platform/user/user_control.h"
#include "platform/win32/kernel/paths.h"
#include "skin/skins/sk_units.h"

namespace {

// Ctrl+C, SIGTERM and SIGHUP ask for the orderly close from the first moment
// the program's own code runs (its starter `vlslaunch` holds them until
// then): a signal while the libraries start, the fonts are scanned or the
// skin is read is kept for the message loop instead of ending the process.
void StartEarly(int, char**, char**) { vls::user::InstallCloseSignals(); }

[[gnu::section(".preinit_array"), gnu::used]] void (*const kStartEarly)(int, char**, char**) = StartEarly;

} // namespace

int main()
{
    vls::user::InstallCloseSignals(); // done already; kept for a loader without pre-initialisers
    // The settings folder is named once, before anything looks for it.
    vls::win32::SettleConfigFolder();
    skin::InitializeSkinUnits();
    kit::InitializeKitUnits();
    const int code = launcher::RunLauncher();
    kit::FinalizeKitUnits();
    skin::FinalizeSkinUnits();
    return code;
}
