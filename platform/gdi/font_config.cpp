#include "platform/gdi/font_config.h"

#include "platform/gdi/font_library.h"
#include "platform/win32/kernel/open_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vls::gdi {

namespace {

// Folder links may lead in a circle; the library's own scan stops as deep.
constexpr int kDeepestFolder = 16;

// The names of a folder as the library's scan sees them: hidden ones are
// never looked at.
std::vector<std::string> NamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* const dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            names.push_back(folder + "/" + entry->d_name);
    }
    closedir(dir);
    return names;
}

enum class NameKind { kFile, kFolder, kOther };

NameKind KindOf(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return NameKind::kOther;
    return S_ISREG(info.st_mode) ? NameKind::kFile : S_ISDIR(info.st_mode) ? NameKind::kFolder : NameKind::kOther;
}

// Whether the library may scan the folder itself: nothing under it but
// files and folders.
bool OnlyFilesBelow(const std::string& folder, int depth)
{
    if (depth > kDeepestFolder)
        return false;
    for (const std::string& name : NamesIn(folder)) {
        const NameKind kind = KindOf(name);
        if (kind == NameKind::kOther || (kind == NameKind::kFolder && !OnlyFilesBelow(name, depth + 1)))
            return false;
    }
    return true;
}

void AddFonts(const FontLibrary* fonts, FcConfig* config, const std::string& folder, int depth)
{
    if (depth > kDeepestFolder || KindOf(folder) != NameKind::kFolder)
        return;
    if (OnlyFilesBelow(folder, depth)) {
        fonts->FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(folder.c_str()));
        return;
    }
    for (const std::string& name : NamesIn(folder)) {
        if (KindOf(name) == NameKind::kFolder) {
            AddFonts(fonts, config, name, depth + 1);
            continue;
        }
        // Through the programs' one open, which refuses at once and says
        // what else stands there.
        const int fd = vls::win32::OpenRegularFile(name, O_RDONLY);
        if (fd < 0)
            continue;
        close(fd);
        fonts->FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(name.c_str()));
    }
}

FcConfig* MakeConfig(const FontLibrary* fonts)
{
    FcConfig* const config = fonts->FcConfigCreate();
    if (!config)
        return nullptr;
    if (!fonts->FcConfigParseAndLoad(config, nullptr, FcTrue)) {
        fonts->FcConfigDestroy(config);
        return nullptr;
    }
    std::vector<std::string> folders;
    if (FcStrList* list = fonts->FcConfigGetFontDirs(config)) {
        while (const FcChar8* folder = fonts->FcStrListNext(list))
            folders.emplace_back(reinterpret_cast<const char*>(folder));
        fonts->FcStrListDone(list);
    }
    for (const std::string& folder : folders)
        AddFonts(fonts, config, folder, 0);
    return config;
}

}  // namespace

FcConfig* FontConfig(const FontLibrary* fonts)
{
    static FcConfig* const config = [fonts] {
        FcConfig* made = MakeConfig(fonts);
        if (!made)
            fonts->FcInit();
        // Released at exit so that leak checkers see a clean end.
        static FcConfig* release = made;
        std::atexit([] {
            if (release)
                LoadFontLibrary()->FcConfigDestroy(release);
            LoadFontLibrary()->FcFini();
        });
        return made;
    }();
    return config;
}

}  // namespace vls::gdi
