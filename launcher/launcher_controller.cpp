/*
 * Drives the launcher form. FormCreate loads the optional background picture and sounds, then
 * reads the text table from the launcher folder and then from the install folder it names. It then
 * decides whether the engine and data files are installed and sets captions and dimmed buttons to
 * match. The click and change handlers play the click sound and then start programs, open web
 * pages, install or remove data files, or write hardware settings. Problems with files and
 * settings are reported in the launcher's own wording through the view.
 */
#include "launcher/launcher_controller.h"

#include "launcher/launcher_settings.h"
#include "launcher/launcher_shell.h"
#include "launcher/launcher_shown_text.h"
#include "platform/fmod/file_data.h"
#include "platform/vcl/picture_limits.h"
#include "platform/vcl/sysobjs.h"
#include "platform/win32/kernel/file_problem.h"
#include "platform/win32/kernel/open_file.h"
#include "platform/win32/kernel/paths.h"
#include "platform/win32/kernel/code_pages.h"
#include "platform/win32/registry/settings_folder.h"

#include <unistd.h>

#include <cstdio>
#include <optional>

namespace launcher {

namespace {

const WideString kPanelIndent = u"   ";
// No line of the table says this; the table's translators never had to.
const WideString kStartFailed = u"Veilstrand could not be started.";

AnsiString Ansi(const WideString& text) { return vcl::WideToAnsi(text); }

}  // namespace

LauncherController::LauncherController(LauncherView& view, LauncherSound& sound)
    : view_(view), sound_(sound), texts_(std::make_unique<LauncherTexts>())
{
}

void LauncherController::FormCreate(const AnsiString& launcherDir)
{
    launcherDir_ = launcherDir;
    sound_.SoundReady = false;
    const AnsiString picture = launcherDir_ + "launcher.bmp";
    if (NameThere(picture)) {
        // A picture that cannot be read is only left out: the text tables,
        // the registry and the installed tests must still run.
        try {
            view_.LoadBackground(picture);
        } catch (const vcl::Exception&) {
            ReportUnusable(u"The picture ", picture, u"could not be read",
                WhyUnusable(picture, u"it is not a bitmap this program can show", vcl::kMaxBitmapBytes, "picture"),
                u"The launcher goes on without it.");
        }
    }
    // A sound that cannot be played is only left out: one line on standard
    // error at most, never a box at every start for a nicety.
    for (const std::string& sound : sound_.Setup(launcherDir_))
        SayLeftOut(sound);

    // The table is recreated so every FormCreate starts from the built-in texts.
    texts_ = std::make_unique<LauncherTexts>();
    // LoadTexts returns true for any table that exists, even an unreadable one, so the captions
    // are refreshed whenever a table was found.
    if (LoadTexts(launcherDir_ + "launcher.str"))
        CaptionPass();
    // The install folder comes from a line of the launcher folder's table, so that table must be
    // loaded before the install folder's table can be found.
    installDir_ = ReadInstallDir(Ansi(texts_->Line(kLineInstallValue)));
    if (LoadTexts(installDir_ + "launcher.str"))
        CaptionPass();
    // This is checked after both loads, so the install folder's table decides when it exists.
    if (texts_->Cyrillic())
        view_.UseCyrillicSkin();

    if (vcl::FileExists(installDir_ + "vls.exe")) {
        engineInstalled_ = true;
        // These captions are set after CaptionPass on purpose: they replace the generic start and
        // install captions with ones that match what is actually installed.
        view_.SetCaption(kBtnStart, texts_->Line(kLineStartEngine));
        datafilesInstalled_ = DatafilesPresent(installDir_);
        if (datafilesInstalled_)
            view_.SetCaption(kBtnFullInstall, texts_->Line(kLineRemoveDatafiles));
    } else {
        engineInstalled_ = false;
        view_.SetCaption(kBtnStart, texts_->Line(kLineStartSetup));
        for (LauncherControl c : {kBtnFullInstall, kBtnOptions, kBtnUpdate})
            Dim(c);
        // With no engine installed, Start only has the setup program left to run, so it is dimmed
        // when that program is missing too.
        if (!vcl::FileExists(launcherDir_ + Ansi(texts_->Line(kLineSetupProgram))))
            Dim(kBtnStart);
    }
}

bool LauncherController::LoadTexts(const AnsiString& fileName)
{
    const TableRead read = texts_->Load(fileName);
    const auto number = [](int n) { return vcl::AnsiToWide(std::to_string(n)); };
    switch (read) {
    case TableRead::kMissing:
    case TableRead::kRead:
    case TableRead::kShort:
        break;
    case TableRead::kUnopened:
    case TableRead::kTooLong:
        ReportUnusable(u"The text table ", fileName, u"could not be read",
            WhyUnusable(fileName, u"it cannot be opened", kMaxTableBytes, "text table"),
            u"The built-in texts stand in for it.");
        break;
    case TableRead::kEmpty:
        ReportUnusable(u"The text table ", fileName, u"is empty", u"", u"The built-in texts stand in for it.");
        break;
    }
    // Lines it lacks or that are not text: said together, once.
    WideString faults;
    if (read == TableRead::kShort)
        faults = u"ends after " + number(texts_->LinesRead()) + u" of its " + number(kLauncherLineCount) + u" lines";
    if (const std::vector<int>& lines = texts_->LinesNotText(); !lines.empty()) {
        WideString list;
        for (const int line : lines)
            list += (list.empty() ? u"" : u", ") + number(line);
        faults += WideString(faults.empty() ? u"" : u", and ") +
                  (lines.size() == 1 ? u"has a line that is not text (" : u"has lines that are not text (") + list +
                  u")";
    }
    if (!faults.empty())
        ReportUnusable(u"The text table ", fileName, faults, u"", u"The built-in texts stand in for those lines.");
    return read != TableRead::kMissing;
}

// "<what> <path> <failure>: <reason>. <outcome>", in the launcher's own
// words: the library's exception texts are in another language and say
// neither what stood in the file's place nor what the launcher does next.
void LauncherController::ReportUnusable(const WideString& what, const AnsiString& fileName, const WideString& failure,
    const WideString& reason, const WideString& outcome)
{
    // The reason and its colon are left out when the reason is empty, giving for example "The text
    // table <path> is empty. The built-in texts stand in for it."
    view_.ReportProblem(what + ShownPath(fileName) + u" " + failure + (reason.empty() ? u"" : u": " + reason) +
                             u". " + outcome);
}

void LauncherController::SayLeftOut(const AnsiString& sound)
{
    const std::optional<std::string> path = vls::win32::MapPath(sound);
    // What stands in a sound file's place the one open has said already.
    if (!path || !vls::win32::FileProblem(*path, R_OK).empty())
        return;
    // The message is built from the program name, the path and the reason. It goes to standard
    // error only, never to a box.
    const std::string why = vls::win32::WhyNotReadWhole(*path, vls::fmod::kMaxSoundFileBytes, "sound",
        "it is not a sound this program can play");
    std::fprintf(stderr, "%s: %s: %s; it is passed over.\n", program_invocation_short_name, path->c_str(), why.c_str());
}

void LauncherController::Dim(LauncherControl control)
{
    view_.SetEnabled(control, false);
    view_.SetBlending(control, kBlendingDimmed);
}

void LauncherController::CaptionPass()
{
    const LauncherTexts& t = *texts_;
    view_.SetCaption(kBtnStart, t.Line(kLineStartEngine));
    view_.SetCaption(kBtnFullInstall, t.Line(kLineInstallDatafiles));
    view_.SetCaption(kBtnOptions, t.Line(kLineOptions));
    view_.SetCaption(kBtnUpdate, t.Line(kLineUpdate));
    view_.SetCaption(kBtnForum, t.Line(kLineForum));
    view_.SetCaption(kCopyPanel, t.Line(kLineCopyPanel));
    view_.SetCaption(kLbAA, t.Line(kLineAntialiasing));
    // The lists are cleared first so a second pass, one per loaded table, does not duplicate
    // items. The items come from consecutive table lines starting at each base line.
    view_.ClearItems(kCbAA);
    for (int i = 0; i < 3; ++i)
        AddComboItem(t.Line(kLineAntialiasingItems + i), kCbAA);
    view_.SetCaption(kLbSpeaker, t.Line(kLineSpeaker));
    view_.ClearItems(kCbSpeaker);
    for (int i = 0; i < 6; ++i)
        AddComboItem(t.Line(kLineSpeakerItems + i), kCbSpeaker);
    view_.SetCaption(kLbBufferSize, t.Line(kLineBufferSize));
    view_.SetCaption(kCbNoHardware, t.Line(kLineNoHardware));
    view_.SetVisible(kBtnFullInstall, t.ShowInstallButton());
}

void LauncherController::AddComboItem(const WideString& text, LauncherCombo combo)
{
    // List items are 8-bit strings: Cyrillic text keeps its letters only in
    // code page 1251.
    if (!texts_->Cyrillic()) {
        view_.AddItem(combo, Ansi(text));
        return;
    }
    // Code page 1251 is single-byte, so one byte per UTF-16 unit is enough. A failed conversion
    // yields an empty item.
    AnsiString item(text.size(), '\0');
    const int n = WideCharToMultiByte(1251, 0, reinterpret_cast<LPCWSTR>(text.data()), static_cast<int>(text.size()),
                                      item.data(), static_cast<int>(item.size()), nullptr, nullptr);
    item.resize(n > 0 ? static_cast<size_t>(n) : 0);
    view_.AddItem(combo, item);
}

void LauncherController::FormDestroy() { sound_.Release(); }

void LauncherController::CloseClick()
{
    sound_.PlayClickSound();
    view_.Close();
}

void LauncherController::ButtonEntered() { sound_.PlayHoverSound(); }

void LauncherController::StartClick()
{
    sound_.PlayClickSound();
    // Depending on whether the engine is installed, this runs the engine or the setup program. The
    // launcher closes only when the start succeeds.
    const bool started = engineInstalled_ ? StartEngine(installDir_)
                                          : StartSetup(launcherDir_, Ansi(texts_->Line(kLineSetupProgram)));
    if (started)
        view_.Close();
    else
        ShowMessage(kStartFailed);
}

void LauncherController::UpdateClick()
{
    sound_.PlayClickSound();
    OpenWebPage(AnsiString(kSiteAddress) + Ansi(texts_->Line(kLineUpdatePage)));
}

void LauncherController::ForumClick()
{
    sound_.PlayClickSound();
    OpenWebPage(ForumAddress(Ansi(texts_->Line(kLineForumPage))));
}

void LauncherController::SiteClick()
{
    sound_.PlayClickSound();
    OpenWebPage(kSiteAddress);
}

void LauncherController::ShapePageClick()
{
    sound_.PlayClickSound();
    OpenWebPage(Ansi(texts_->Line(kLineShapePage)));
}

void LauncherController::FullInstallClick()
{
    sound_.PlayClickSound();
    DatafileInstaller installer(*texts_, view_, installDir_);
    // Install and Remove each return whether the data files are installed afterwards, and the
    // button caption follows that result.
    datafilesInstalled_ = datafilesInstalled_ ? installer.Remove() : installer.Install();
    view_.SetCaption(kBtnFullInstall,
                     texts_->Line(datafilesInstalled_ ? kLineRemoveDatafiles : kLineInstallDatafiles));
}

void LauncherController::OptionsClick()
{
    sound_.PlayClickSound();
    // The flag makes the change handlers write nothing while the stored settings are being copied
    // into the controls.
    loadingSettings_ = true;
    const HardwareSettings s = ReadHardwareSettings();
    view_.SetItemIndex(kCbAA, s.antialiasingItem);
    view_.SetItemIndex(kCbSpeaker, s.speakerItem);
    view_.SetNoHardwareChecked(s.noHardwareMixing);
    view_.SetItemIndex(kCbBufferSize, s.bufferItem);
    loadingSettings_ = false;
    view_.SetCaption(kSettingsPanel, kPanelIndent + texts_->Line(kLineSettingsPanel));
    view_.SetVisible(kSettingsPanel, true);
}

void LauncherController::AntialiasingChange()
{
    if (!loadingSettings_)
        Kept(WriteAntialiasing(view_.ItemIndex(kCbAA)));
}

void LauncherController::SpeakerChange()
{
    if (!loadingSettings_)
        Kept(WriteSpeakerMode(view_.ItemIndex(kCbSpeaker)));
}

void LauncherController::BufferSizeChange()
{
    if (!loadingSettings_)
        Kept(WriteSoundBuffer(view_.ItemIndex(kCbBufferSize)));
}

void LauncherController::NoHardwareClick()
{
    if (loadingSettings_)
        return;
    sound_.PlayClickSound();
    Kept(WriteNoHardwareMixing(view_.NoHardwareChecked()));
}

// A setting that could not be kept is said once: the user who goes on
// changing them has been told.
void LauncherController::Kept(bool kept)
{
    if (kept || settingsLossSaid_)
        return;
    settingsLossSaid_ = true;
    // The flag is never cleared, so this is reported at most once per controller.
    view_.ReportProblem(u"The setting could not be saved: " + vcl::Utf8ToWide(vls::win32::WhyNoChangeIsKept()));
}

void LauncherController::DropDown() { sound_.PlayClickSound(); }

void LauncherController::SettingsPanelButtonClick() { sound_.PlayClickSound(); }

}  // namespace launcher
