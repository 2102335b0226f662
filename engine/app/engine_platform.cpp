/*
 * Tells whether the system reports version 4.0, giving false when the version query fails.
 */
#include "engine/app/engine_platform.h"

#include "platform/win32/kernel/version.h"

bool IsWindows95()
{
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    return GetVersionExA(&version) && version.dwMajorVersion == 4 && version.dwMinorVersion == 0;
}
