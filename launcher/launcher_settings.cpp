/*
 * Reads and writes the engine's hardware values under kRegistryKey in HKEY_CURRENT_USER,
 * converting between stored values and the panel's item indexes, and reads the install folder.
 * Each call opens its own TRegistry, and a registry exception becomes defaults, false or an empty
 * folder.
 */
#include "launcher/launcher_settings.h"

#include <algorithm>

#include "platform/vcl/registry.h"

namespace launcher {

HardwareSettings ReadHardwareSettings()
{
    HardwareSettings s;
    vcl::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    try {
        if (registry.OpenKey(kRegistryKey, false)) {
            if (registry.ValueExists("Antialiasing"))
                s.antialiasingItem = registry.ReadInteger("Antialiasing") / 2;
            if (registry.ValueExists("Speakermode"))
                s.speakerItem = registry.ReadInteger("Speakermode");
            if (registry.ValueExists("SoundBuffer"))
                s.bufferItem = std::clamp(registry.ReadInteger("SoundBuffer"), 2, 8) - 2;
            if (registry.ValueExists("SoundChannelsHW"))
                s.noHardwareMixing = registry.ReadInteger("SoundChannelsHW") == 0;
            registry.CloseKey();
        }
    } catch (const vcl::Exception&) {
        s.antialiasingItem = 1;
        s.speakerItem = 0;
    }
    return s;
}

namespace {

bool WriteValue(const char* name, int value)
{
    // Full access and OpenKey's create flag, so the first write makes the key.
    vcl::TRegistry registry(KEY_ALL_ACCESS);
    registry.SetRootKey(HKEY_CURRENT_USER);
    try {
        if (!registry.OpenKey(kRegistryKey, true))
            return false;
        registry.WriteInteger(name, value);
    } catch (const vcl::Exception&) {
        return false;
    }
    registry.CloseKey();
    return true;
}

}  // namespace

bool WriteAntialiasing(int item) { return WriteValue("Antialiasing", item * 2); }
bool WriteSpeakerMode(int item) { return WriteValue("Speakermode", item); }
bool WriteSoundBuffer(int item) { return WriteValue("SoundBuffer", item + 2); }
bool WriteNoHardwareMixing(bool checked) { return WriteValue("SoundChannelsHW", checked ? 0 : 255); }

vcl::AnsiString ReadInstallDir(const vcl::AnsiString& valueName)
{
    vcl::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    vcl::AnsiString folder;
    try {
        // Read-only, so the value can be read where the key cannot be written.
        if (registry.OpenKeyReadOnly(kRegistryKey)) {
            if (registry.ValueExists(valueName))
                folder = registry.ReadString(valueName);
            registry.CloseKey();
        }
    } catch (const vcl::Exception&) {
        folder.clear();
    }
    // An empty value names no folder; "\" would be the root of the drive.
    return folder.empty() ? folder : folder + "\\";
}

}  // namespace launcher
