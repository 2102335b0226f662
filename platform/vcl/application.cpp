/*
 * Runs the program's message loop and keeps screen-wide state. TApplication owns a hidden, lazily
 * created window whose procedure turns each message into a TMessage for Dispatch and sends any
 * exception to HandleException. CreateForm makes the first form it builds the main form. Run then
 * calls HandleMessage until a WM_QUIT sets terminated_ or the main form is gone. Each pulled
 * message goes first to OnMessage, then to the window it names, and mouse moves refresh the hover
 * control and hint. TScreen keeps the list of forms, a cache of cursor handles and a font list
 * built on first use.
 */
#include <cstdio>
#include <functional>

#include "platform/user/user_control.h"
#include "platform/vcl/forms.h"
#include "platform/win32/kernel/module.h"

namespace vcl {

// ------------------------------------------------------------- TApplication

// The application's window stands for the program: asked to close (the
// desktop's close, a close signal while every form is hidden, in the tray
// for one), it closes the main form instead of going away itself.
VCL_IMPLEMENT_CLASS(TApplication, TComponent, [](auto& b) {
    b.Message(WM_CLOSE, std::function<void(TApplication*, TMessage&)>([](TApplication* app, TMessage& m) {
                  if (app->MainForm())
                      app->MainForm()->Close();
                  // A WM_CLOSE that returns 0 counts as handled.
                  m.Result = 0;
              }));
})

namespace {

// Window procedure of the "TApplication" class. Messages for any window other than the
// application's own, or that come before Application exists, get the default procedure.
LRESULT CALLBACK ApplicationWndProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (!Application || Application->Handle() != hwnd)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    TMessage m{msg, wParam, lParam, 0};
    // No exception may unwind through the system's message dispatch, so each one ends here in
    // HandleException.
    try {
        Application->Dispatch(m);
    } catch (...) {
        Application->HandleException(Application);
    }
    return m.Result;
}

}  // namespace

// Made during static initialisation: nothing here may call other layers.
TApplication::TApplication(TComponent* owner) : TComponent(owner) {}

// With no title set, the executable's name without its extension is used: "C:\Tools\Report.exe"
// gives "Report".
AnsiString TApplication::Title() const
{
    if (!titleSet_)
        return ChangeFileExt(ExtractFileName(ExeName()), "");
    return title_;
}

TApplication::~TApplication()
{
    // Owned components are freed first, then the icon, then the window if one was made.
    DestroyComponents();
    delete icon_;
    if (handle_)
        DestroyWindow(handle_);
}

AnsiString TApplication::ExeName() const
{
    // The buffer is zero-filled, so if the call writes nothing the result is an empty string.
    char path[MAX_PATH] = {};
    // A null module gives the path of the running executable.
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    return path;
}

HWND TApplication::Handle()
{
    // The flag is set before CreateWindowExA. That call sends messages to ApplicationWndProc,
    // which calls Handle(): it then gets the still-null handle_, sees no match and uses the
    // default procedure instead of starting a second creation. A failed creation is not retried.
    if (!handleCreated_) {
        handleCreated_ = true;
        WNDCLASSA existing{};
        // The class is registered once per process. A later instance finds it and skips
        // RegisterClassA.
        if (!GetClassInfoA(nullptr, "TApplication", &existing)) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = ApplicationWndProc;
            wc.lpszClassName = "TApplication";
            wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
            RegisterClassA(&wc);
        }
        // Hidden and zero-sized: it stands for the program on the desktop.
        handle_ = CreateWindowExA(0, "TApplication", Title().c_str(),
                                  WS_POPUP | WS_CAPTION | WS_CLIPSIBLINGS | WS_SYSMENU | WS_MINIMIZEBOX,
                                  GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 0, 0, nullptr,
                                  nullptr, nullptr, nullptr);
    }
    return handle_;
}

void TApplication::WndProc(TMessage& m) { Dispatch(m); }

void TApplication::DefaultHandler(TMessage& m)
{
    // Until the window exists, an unhandled message keeps the Result it came with.
    if (handle_)
        m.Result = DefWindowProcA(handle_, m.Msg, m.WParam, m.LParam);
}

void TApplication::SetTitle(const AnsiString& title)
{
    title_ = title;
    // Kept apart from title_ so that even an empty title replaces the executable name.
    titleSet_ = true;
    if (handle_)
        SetWindowTextA(handle_, title.c_str());
}

void TApplication::SetHint(const AnsiString& hint)
{
    // TrackMouse sets the hint on every mouse move, so OnHint fires only when the text changes.
    if (hint_ == hint)
        return;
    hint_ = hint;
    OnHint(this);
}

TCustomForm* TApplication::CreateForm(TClass cls)
{
    // The class must have a factory and derive from TCustomForm. Otherwise the error names the
    // class, or "nil" for a null one.
    if (!cls || !cls->create || !cls->InheritsFrom(TCustomForm::StaticClass()))
        throw EInvalidOperation(Format(consts::SClassNotFound, cls ? cls->ClassName() : "nil"));
    auto* form = static_cast<TCustomForm*>(cls->create(this));
    try {
        form->AfterConstruction();
    } catch (...) {
        // A form whose AfterConstruction throws is freed and never becomes the main form.
        delete form;
        throw;
    }
    if (!mainForm_) {
        // The main form gets its window at once, before it is shown.
        form->HandleNeeded();
        mainForm_ = form;
        // Ctrl+C and SIGTERM shut the program down through its main form,
        // whatever list or dialog is open at the time.
        vls::user::SetCloseTarget([] {
            // Application is read on each call, so the target follows the current main form.
            TCustomForm* main = Application ? Application->MainForm() : nullptr;
            return main && main->HandleAllocated() && IsWindowVisible(main->Handle()) ? main->Handle() : nullptr;
        });
    }
    return form;
}

void TApplication::Run()
{
    // The main form is shown only here, when the loop starts, and only if showMainForm_ allows it.
    if (mainForm_ && showMainForm_)
        mainForm_->SetVisible(true);
    // An exception from one message is reported and the loop goes on. The loop ends on WM_QUIT or
    // when the main form has gone.
    while (!terminated_) {
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
        if (!mainForm_)
            break;
    }
}

void TApplication::Terminate()
{
    // Only posts WM_QUIT. terminated_ is set when ProcessMessage pulls it, so the loop ends after
    // the messages queued before it.
    PostQuitMessage(0);
}

bool TApplication::ProcessMessage(MSG& msg)
{
    // Returns false only when the queue is empty. That is how HandleMessage decides to idle.
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    // WM_QUIT is taken from the queue but never dispatched.
    if (msg.message == WM_QUIT) {
        terminated_ = true;
        return true;
    }
    bool handled = false;
    // OnMessage sees each message first. Setting handled skips translation and dispatch.
    OnMessage(msg, handled);
    if (!handled) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE)
        TrackMouse();
    return true;
}

void TApplication::ProcessMessages()
{
    MSG msg;
    // Empties the queue. A WM_QUIT found on the way sets terminated_ without stopping the drain.
    while (ProcessMessage(msg)) {
    }
}

void TApplication::HandleMessage()
{
    MSG msg;
    if (!ProcessMessage(msg))
        Idle();
}

void TApplication::TrackMouse()
{
    POINT p{};
    GetCursorPos(&p);
    // Non-windowed controls are judged by their parent window. The enabled state read is that of
    // the top-level window.
    TControl* now = FindDragTarget(p, false);
    // A window disabled under a modal box takes no pointer input: nothing in
    // it lights up or hints under the mouse.
    if (TWinControl* holder = now ? (dynamic_cast<TWinControl*>(now) ? static_cast<TWinControl*>(now) : now->Parent()) : nullptr;
        holder && holder->HandleAllocated() && !IsWindowEnabled(GetAncestor(holder->Handle(), GA_ROOT)))
        now = nullptr;
    if (now != mouseControl_) {
        TControl* old = mouseControl_;
        mouseControl_ = now;
        if (old)
            old->Perform(CM_MOUSELEAVE, 0, 0);
        if (now)
            now->Perform(CM_MOUSEENTER, 0, 0);
        // A control freed by one of those messages is forgotten: ask no hint.
        if (mouseControl_ != now)
            return;
    }
    // Asked on every move: a control may give each part of itself a hint.
    SetHint(HintAt(now, p));
}

// CursorPos is set only where ScreenToClient can reach a client origin: a parentless non-windowed
// control has none.
AnsiString TApplication::HintAt(TControl* control, POINT screenPos)
{
    // The hint of the control under the mouse, or of the nearest parent
    // that has one; each may answer for the point through CM_HINTSHOW.
    for (TControl* c = control; c; c = c->Parent()) {
        THintInfo info;
        info.HintControl = c;
        info.HintStr = c->Hint();
        if (c->Parent() || dynamic_cast<TWinControl*>(c))
            info.CursorPos = c->ScreenToClient(screenPos);
        c->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&info));
        if (!info.HintStr.empty())
            return info.HintStr;
    }
    return AnsiString();
}

void TApplication::ControlDestroyed(TControl* control)
{
    // The TControl destructor calls this, so mouseControl_ never points at a freed control.
    if (mouseControl_ == control)
        mouseControl_ = nullptr;
}

void TApplication::Idle()
{
    TrackMouse();
    if (Screen) {
        // Each form refreshes its actions while the program is idle.
        for (int i = 0; i < Screen->FormCount(); ++i)
            Screen->Forms(i)->UpdateActions();
    }
    bool done = true;
    // OnIdle can clear done to be called again at once, without waiting for a message.
    OnIdle(this, done);
    if (done && !terminated_)
        WaitMessage();
}

void TApplication::HandleException(TObject*)
{
    try {
        // Rethrows the exception being handled, so this must only be called from inside a catch
        // block. EAbort is dropped silently.
        throw;
    } catch (EAbort&) {
    } catch (Exception& e) {
        if (OnException)
            OnException(this, e);
        else
            ShowException(e);
    } catch (std::exception& e) {
        // A standard exception is wrapped with its what() text so that OnException and the message
        // box take one type.
        Exception wrapped(e.what());
        if (OnException)
            OnException(this, wrapped);
        else
            ShowException(wrapped);
    } catch (...) {
        // An exception of unknown type always goes to the box with a fixed text, even when
        // OnException is set.
        Exception wrapped("Unbekannte Ausnahme");
        ShowException(wrapped);
    }
}

void TApplication::ShowException(Exception& e)
{
    // Messages are written in UTF-8; the box reads the code page.
    AnsiString text = WideToAnsi(Utf8ToWide(e.Message));
    // "File not found" is shown as "File not found."; an empty text gets no period.
    if (!text.empty() && text.back() != '.')
        text += '.';
    MessageBoxA(mainForm_ && mainForm_->HandleAllocated() ? mainForm_->Handle() : nullptr, text.c_str(), Title().c_str(),
                MB_OK | MB_ICONSTOP);
}

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, UINT flags)
{
    // Without a main-form window the box is owned by the application window, which Handle()
    // creates if needed.
    HWND owner = mainForm_ && mainForm_->HandleAllocated() ? mainForm_->Handle() : Handle();
    return MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
}

void TApplication::Minimize()
{
    if (mainForm_ && mainForm_->HandleAllocated())
        ShowWindow(mainForm_->Handle(), SW_MINIMIZE);
    // The event fires even when there is no main-form window to minimise.
    OnMinimize(this);
}

void TApplication::Restore()
{
    if (mainForm_ && mainForm_->HandleAllocated())
        ShowWindow(mainForm_->Handle(), SW_RESTORE);
    OnRestore(this);
}

void TApplication::BringToFront()
{
    if (mainForm_ && mainForm_->HandleAllocated())
        SetForegroundWindow(mainForm_->Handle());
}

// ------------------------------------------------------------------ TScreen

VCL_IMPLEMENT_CLASS(TScreen, TComponent, [](auto&) {})

TScreen::TScreen(TComponent* owner)
    : TComponent(owner), hintFont_(new TFont()), iconFont_(new TFont()), menuFont_(new TFont())
{
}

TScreen::~TScreen()
{
    // fonts_ stays null until Fonts() is first called.
    delete fonts_;
    delete hintFont_;
    delete iconFont_;
    delete menuFont_;
}

void TScreen::AddForm(TCustomForm* form) { forms_.push_back(form); }

void TScreen::RemoveForm(TCustomForm* form)
{
    // Removes every entry of the form and forgets it as the active form.
    std::erase(forms_, form);
    if (activeForm_ == form)
        activeForm_ = nullptr;
}

TCustomForm* TScreen::Forms(int index) const
{
    if (index < 0 || index >= FormCount())
        throw EListError(Format(consts::SListIndexError, index));
    return forms_[static_cast<size_t>(index)];
}

void TScreen::SetCursor(TCursor c)
{
    cursor_ = c;
    ::SetCursor(Cursors(c == crDefault ? crArrow : c));
}

HCURSOR TScreen::Cursors(int index)
{
    // Handles are cached per index. Both crHourGlass and crSQLWait load IDC_WAIT once each under
    // their own index.
    auto it = cursors_.find(index);
    if (it != cursors_.end())
        return it->second;
    LPCSTR id = IDC_ARROW;
    switch (index) {
    case crIBeam: id = IDC_IBEAM; break;
    case crCross: id = IDC_CROSS; break;
    case crHourGlass:
    case crSQLWait: id = IDC_WAIT; break;
    case crSizeNESW: id = IDC_SIZENESW; break;
    case crSizeNS:
    case crVSplit: id = IDC_SIZENS; break;
    case crSizeNWSE: id = IDC_SIZENWSE; break;
    case crSizeWE:
    case crHSplit: id = IDC_SIZEWE; break;
    case crUpArrow: id = IDC_UPARROW; break;
    case crNo:
    case crNoDrop: id = IDC_NO; break;
    case crAppStart: id = IDC_APPSTARTING; break;
    case crHelp: id = IDC_HELP; break;
    case crHandPoint: id = IDC_HAND; break;
    case crSizeAll: id = IDC_SIZEALL; break;
    // crNone gives a null handle, which hides the pointer, and is not cached. Unknown indexes fall
    // back to the arrow.
    case crNone: return nullptr;
    default: break;
    }
    HCURSOR c = LoadCursorA(nullptr, id);
    cursors_[index] = c;
    return c;
}

TStrings* TScreen::Fonts()
{
    // Built on first call as a sorted list of the face names of every font family the memory DC
    // reports. The callback returns 1 to go on enumerating.
    if (!fonts_) {
        fonts_ = new TStringList();
        fonts_->SetSorted(true);
        HDC dc = CreateCompatibleDC(nullptr);
        EnumFontFamiliesA(dc, nullptr,
                          [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM p) -> int {
                              reinterpret_cast<TStringList*>(p)->Add(lf->lfFaceName);
                              return 1;
                          },
                          reinterpret_cast<LPARAM>(fonts_));
        DeleteDC(dc);
    }
    return fonts_;
}

int TScreen::Width() const { return GetSystemMetrics(SM_CXSCREEN); }
int TScreen::Height() const { return GetSystemMetrics(SM_CYSCREEN); }

RECT TScreen::WorkAreaRect() const
{
    // Starts as the whole screen, so if the system call fails the full screen is returned.
    RECT r{0, 0, Width(), Height()};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &r, 0);
    return r;
}

}  // namespace vcl
