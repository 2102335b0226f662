/*
 * Implements the form: construction, loading of a registered stream, window creation, showing,
 * closing, modal display and keyboard navigation, and also creates the global Application and
 * Screen. AfterConstruction looks up bytes registered under the upper-cased class name, reads them
 * into the form, and then runs OnCreate. CreateParams turns the border style, border icons and
 * form style into window styles, and it makes an fsMDIChild a child of its parent's MDI client
 * window. Close and the ShowModal loop both run OnCloseQuery and then OnClose, and act on the
 * close action that comes back. Tab moves through the windowed controls in depth-first order, and
 * Return, Escape and characters are broadcast to visible, enabled controls until one sets a
 * nonzero Result.
 */
#include "platform/vcl/forms.h"

#include <cstdio>
#include <map>

#include "platform/user/user_control.h"
#include "platform/vcl/filer.h"
#include "platform/win32/kernel/module.h"

namespace vcl {

const TEnumInfo kFormBorderStyleInfo{"TFormBorderStyle", {"bsNone", "bsSingle", "bsSizeable", "bsDialog", "bsToolWindow", "bsSizeToolWin"}};
const TEnumInfo kBorderIconInfo{"TBorderIcon", {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"}};
const TEnumInfo kPositionInfo{"TPosition", {"poDesigned", "poDefault", "poDefaultPosOnly", "poDefaultSizeOnly",
                                            "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"}};
const TEnumInfo kFormStyleInfo{"TFormStyle", {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"}};
const TEnumInfo kWindowStateInfo{"TWindowState", {"wsNormal", "wsMinimized", "wsMaximized"}};

// Both stay null until g_globals is constructed during this file's static initialization, and much
// of the code below tests Screen or Application for null before using it.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

struct GlobalObjects {
    // Left alive at exit on purpose: the window manager may be gone by then.
    GlobalObjects()
    {
        Application = new TApplication(nullptr);
        Screen = new TScreen(nullptr);
    }
};
const GlobalObjects g_globals;

// A function-local static is built on its first call, so registration works whatever order the
// files' static initializers run in.
std::map<AnsiString, std::vector<std::uint8_t>>& FormResources()
{
    static std::map<AnsiString, std::vector<std::uint8_t>> r;
    return r;
}

}  // namespace

void RegisterFormResource(const AnsiString& className, const std::vector<std::uint8_t>& data)
{
    // The key is upper-cased because AfterConstruction upper-cases ClassName() too, so "TForm1"
    // and "tform1" share one entry; registering a name again replaces its earlier bytes.
    FormResources()[UpperCase(className)] = data;
}

// This must be called inside a catch handler: the bare throw rethrows the exception being handled.
// Without Application, a std::exception prints its what() to stderr and any other exception is
// dropped.
void HandleControlException(TObject* sender)
{
    if (Application) {
        Application->HandleException(sender);
        return;
    }
    try {
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
    }
}

// -------------------------------------------------------------- TCustomForm

VCL_IMPLEMENT_CLASS(TCustomForm, TWinControl, [](auto& b) {
    // The final arguments of these property entries match the member initializers in forms.h
    // (bsSizeable, fsNormal, poDesigned, wsNormal, AutoScroll true, dmActiveForm and so on). The
    // Message entries route each WM_ or CM_ id to its handler.
    b.Component();
    b.Set("BorderIcons", &kBorderIconInfo, &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons,
          std::optional<TBorderIcons>(TBorderIcons{biSystemMenu, biMinimize, biMaximize}));
    b.Enum("BorderStyle", &kFormBorderStyleInfo, &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle,
           std::optional<TFormBorderStyle>(bsSizeable));
    b.Enum("FormStyle", &kFormStyleInfo, &TCustomForm::FormStyle, &TCustomForm::SetFormStyle, std::optional<TFormStyle>(fsNormal));
    b.Bool("KeyPreview", &TCustomForm::KeyPreview, &TCustomForm::SetKeyPreview, false);
    b.Enum("Position", &kPositionInfo, &TCustomForm::Position, &TCustomForm::SetPosition, std::optional<TPosition>(poDesigned));
    b.Enum("WindowState", &kWindowStateInfo, &TCustomForm::WindowState, &TCustomForm::SetWindowState,
           std::optional<TWindowState>(wsNormal));
    b.Object("ActiveControl", &TCustomForm::ActiveControl, &TCustomForm::SetActiveControl);
    b.Bool("AutoScroll", &TCustomForm::AutoScroll, &TCustomForm::SetAutoScroll, true);
    b.Enum("DefaultMonitor", &kDefaultMonitorInfo, &TCustomForm::DefaultMonitor, &TCustomForm::SetDefaultMonitor,
           std::optional<TDefaultMonitor>(dmActiveForm));
    b.Int("HelpContext", &TCustomForm::HelpContext, &TCustomForm::SetHelpContext, 0);
    b.Str("HelpFile", &TCustomForm::HelpFile, &TCustomForm::SetHelpFile);
    b.Event("OnShortCut", &TCustomForm::OnShortCut);
    b.Event("OnActivate", &TCustomForm::OnActivate);
    b.Event("OnClose", &TCustomForm::OnClose);
    b.Event("OnCloseQuery", &TCustomForm::OnCloseQuery);
    b.Event("OnCreate", &TCustomForm::OnCreate);
    b.Event("OnDeactivate", &TCustomForm::OnDeactivate);
    b.Event("OnDestroy", &TCustomForm::OnDestroy);
    b.Event("OnHide", &TCustomForm::OnHide);
    b.Event("OnPaint", &TCustomForm::OnPaint);
    b.Event("OnShow", &TCustomForm::OnShow);
    b.Message(WM_CLOSE, &TCustomForm::WMClose);
    b.Message(WM_ACTIVATE, &TCustomForm::WMActivate);
    b.Message(WM_SYSCOMMAND, &TCustomForm::WMSysCommand);
    b.Message(CM_SHOWINGCHANGED, &TCustomForm::CMShowingChanged2);
    b.Message(CM_DIALOGKEY, &TCustomForm::CMDialogKey);
    b.Message(CM_DIALOGCHAR, &TCustomForm::CMDialogChar);
    b.Message(CM_RELEASE, &TCustomForm::CMRelease);
    b.Message(WM_MOUSEACTIVATE, &TCustomForm::WMMouseActivate);
})

VCL_IMPLEMENT_CLASS(TForm, TCustomForm, [](auto& b) { b.Component(); })

TCustomForm::TCustomForm(TComponent* owner)
    : TWinControl(owner), canvas_(new TControlCanvas()), icon_(new TIcon())
{
    controlStyle_ = TControlStyle{csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks};
    canvas_->SetControl(this);
    // A form starts hidden; only Show, ShowModal or a streamed Visible make it appear.
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    SetColor(clBtnFace);
    SetParentColor(false);
    // Joining Screen's list is what lets ShowModal find this form and disable it; the destructor
    // removes it again.
    if (Screen)
        Screen->AddForm(this);
}

TCustomForm::~TCustomForm()
{
    // created_ is set only once AfterConstruction has read the stream, so a form whose stream
    // reading threw never gets OnDestroy. An exception from OnDestroy is reported rather than
    // escaping the destructor.
    if (created_) {
        try {
            DoDestroy();
        } catch (...) {
            HandleControlException(this);
        }
    }
    if (Screen)
        Screen->RemoveForm(this);
    // This clears the main-form pointer, so Close and PlaceWindow never compare against or centre
    // on a deleted form.
    if (Application && Application->mainForm_ == this)
        Application->mainForm_ = nullptr;
    Destroying();
    // Components (a frame) still see the MDI parent while they go.
    DestroyComponents();
    LeaveMDIParent();
    DestroyHandle();
    // MDI children keep running after their parent is gone, so their back-pointers are cleared and
    // they do not reach freed memory.
    for (TCustomForm* child : mdiChildren_)
        child->mdiParent_ = nullptr;
    mdiChildren_.clear();
    activeMDIChild_ = nullptr;
    // The canvas and the icon are owned by the form; both were allocated in the constructor.
    delete canvas_;
    delete icon_;
}

void TCustomForm::AfterConstruction()
{
    auto it = FormResources().find(UpperCase(ClassName()));
    if (it != FormResources().end()) {
        TMemoryStream stream;
        // The registered bytes are copied into a memory stream and rewound to 0 so that the reader
        // starts at the stream header; with no entry, the form keeps what the constructor set.
        stream.Write(it->second.data(), static_cast<std::int32_t>(it->second.size()));
        stream.SetPosition(0);
        TReader reader(&stream);
        reader.ReadRootComponent(this);
    }
    created_ = true;
    DoCreate();
}

void TCustomForm::Loaded()
{
    TWinControl::Loaded();
    UpdateShowing();
}

void TCustomForm::DoCreate()
{
    // A failing OnCreate is reported; the form still opens.
    try {
        OnCreate(this);
    } catch (...) {
        HandleControlException(this);
    }
}

void TCustomForm::DoDestroy() { OnDestroy(this); }
void TCustomForm::DoShow() { OnShow(this); }
void TCustomForm::DoHide() { OnHide(this); }
void TCustomForm::DoClose(TCloseAction& action) { OnClose(this, action); }

void TCustomForm::Activate()
{
    // Screen's active form is recorded before OnActivate runs, so the handler already sees this
    // form as active. Deactivate leaves Screen's record unchanged.
    active_ = true;
    if (Screen)
        Screen->activeForm_ = this;
    OnActivate(this);
}

void TCustomForm::Deactivate()
{
    active_ = false;
    OnDeactivate(this);
}

void TCustomForm::Notification(TComponent* component, TOperation operation)
{
    TWinControl::Notification(component, operation);
    // The form keeps raw pointers to these controls, so they are cleared when the control is
    // removed.
    if (operation == opRemove && component == activeControl_)
        activeControl_ = nullptr;
    if (operation == opRemove && component == enteredControl_)
        enteredControl_ = nullptr;
}

// Components that are neither controls nor parented are passed to proc here; the base class then
// reports the controls.
void TCustomForm::GetChildren(const TGetChildProc& proc, TComponent* root)
{
    // Components without a parent first (an action list writes its own
    // actions), then the controls on the form.
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent* c = Components(i);
        if (!dynamic_cast<TControl*>(c) && !c->HasParent())
            proc(c);
    }
    TWinControl::GetChildren(proc, root);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle s)
{
    // Equal values return early, because RecreateWnd destroys and rebuilds the window.
    // CreateParams reads these fields only when the window is created.
    if (borderStyle_ == s)
        return;
    borderStyle_ = s;
    RecreateWnd();
}

void TCustomForm::SetBorderIcons(TBorderIcons i)
{
    if (borderIcons_ == i)
        return;
    borderIcons_ = i;
    RecreateWnd();
}

void TCustomForm::SetFormStyle(TFormStyle s)
{
    if (formStyle_ == s)
        return;
    // This is true when either the old style or the new one is MDI. For example, fsNormal to
    // fsStayOnTop only changes the z-order through SetWindowPos, while fsNormal to fsMDIChild
    // rebuilds the window. Without a handle, only the field changes and creation picks it up.
    const bool mdi = formStyle_ == fsMDIChild || formStyle_ == fsMDIForm || s == fsMDIChild || s == fsMDIForm;
    formStyle_ = s;
    if (HandleAllocated() && mdi) {
        // A child's window lives in its parent's client, a parent's holds one.
        LeaveMDIParent();
        RecreateWnd();
    } else if (HandleAllocated())
        SetWindowPos(Handle(), s == fsStayOnTop ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TCustomForm::SetWindowState(TWindowState s)
{
    if (windowState_ == s)
        return;
    windowState_ = s;
    // A hidden form only stores the state; CMShowingChanged2 applies it later as SW_SHOWMINIMIZED,
    // SW_SHOWMAXIMIZED or SW_SHOWNORMAL.
    if (HandleAllocated() && Showing())
        ShowWindow(Handle(), s == wsMinimized ? SW_MINIMIZE : s == wsMaximized ? SW_MAXIMIZE : SW_RESTORE);
}

void TCustomForm::CreateParams(TCreateParams& params)
{
    TWinControl::CreateParams(params);
    // The inherited Style and ExStyle are replaced, not extended. With the defaults (bsSizeable
    // and all three icons) the result is clip bits, WS_CAPTION, WS_THICKFRAME, WS_SYSMENU,
    // WS_MINIMIZEBOX and WS_MAXIMIZEBOX; bsDialog and the tool windows get a system menu but never
    // minimize or maximize boxes.
    params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    params.ExStyle = 0;
    switch (borderStyle_) {
    case bsNone: params.Style |= WS_POPUP; break;
    case bsSingle: params.Style |= WS_CAPTION | WS_BORDER; break;
    case bsSizeable: params.Style |= WS_CAPTION | WS_THICKFRAME; break;
    case bsDialog:
        params.Style |= WS_POPUP | WS_CAPTION;
        params.ExStyle |= WS_EX_DLGMODALFRAME;
        break;
    case bsToolWindow:
        params.Style |= WS_CAPTION;
        params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case bsSizeToolWin:
        params.Style |= WS_CAPTION | WS_THICKFRAME;
        params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    if (borderStyle_ != bsNone && borderIcons_.Contains(biSystemMenu)) {
        params.Style |= WS_SYSMENU;
        if (borderStyle_ == bsSingle || borderStyle_ == bsSizeable) {
            if (borderIcons_.Contains(biMinimize))
                params.Style |= WS_MINIMIZEBOX;
            if (borderIcons_.Contains(biMaximize))
                params.Style |= WS_MAXIMIZEBOX;
        }
    }
    if (formStyle_ == fsStayOnTop)
        params.ExStyle |= WS_EX_TOPMOST;
    params.WndParent = Application && Application != static_cast<void*>(this) ? Application->Handle() : nullptr;
    params.WindowClass.style = CS_DBLCLKS;
    // An MDI child needs a parent form whose window and client window both exist, otherwise
    // EInvalidOperation is thrown. WS_POPUP is swapped for WS_CHILD, and mdiParent_ is set here,
    // before the window is created.
    if (formStyle_ == fsMDIChild) {
        TCustomForm* parent = FindMDIParent();
        if (!parent || !parent->Handle() || !parent->clientHandle_)
            throw EInvalidOperation(consts::SNoMDIForm);
        mdiParent_ = parent;
        params.Style = (params.Style & ~WS_POPUP) | WS_CHILD;
        params.WndParent = parent->clientHandle_;
    }
}

void TCustomForm::CreateWnd()
{
    // The form's own window must exist first: an MDI parent's client window is created inside it,
    // and a child joins its parent only once it has a handle.
    TWinControl::CreateWnd();
    if (formStyle_ == fsMDIForm)
        CreateMDIClient();
    else if (formStyle_ == fsMDIChild)
        JoinMDIParent();
}

// As an example, a 320x240 form on a 1024x768 screen centres at (352, 264). A form larger than the
// screen gives a negative coordinate, which is clamped to 0. poOwnerFormCenter falls back to the
// main form when the owner is not a form, and then to the screen when that is null or is this
// form. Other positions leave the bounds alone.
void TCustomForm::PlaceWindow()
{
    if (!Screen)
        return;
    int x = Left(), y = Top();
    switch (position_) {
    case poScreenCenter:
    case poDesktopCenter:
        x = (Screen->Width() - Width()) / 2;
        y = (Screen->Height() - Height()) / 2;
        break;
    case poMainFormCenter:
    case poOwnerFormCenter: {
        TCustomForm* center = position_ == poOwnerFormCenter ? dynamic_cast<TCustomForm*>(Owner()) : nullptr;
        if (!center && Application)
            center = Application->MainForm();
        if (center && center != this) {
            x = center->Left() + (center->Width() - Width()) / 2;
            y = center->Top() + (center->Height() - Height()) / 2;
        } else {
            x = (Screen->Width() - Width()) / 2;
            y = (Screen->Height() - Height()) / 2;
        }
        break;
    }
    default: return;
    }
    SetBounds(std::max(0, x), std::max(0, y), Width(), Height());
}

void TCustomForm::SetVisible(bool v)
{
    TControl::SetVisible(v);
}

void TCustomForm::CMShowingChanged2(TMessage&)
{
    if (Showing()) {
        // OnShow runs before placement and the show command, so a size or WindowState changed in
        // the handler is used here.
        DoShow();
        PlaceWindow();
        const int cmd = windowState_ == wsMinimized ? SW_SHOWMINIMIZED
                        : windowState_ == wsMaximized ? SW_SHOWMAXIMIZED
                                                       : SW_SHOWNORMAL;
        ShowWindow(Handle(), cmd);
        if (mdiParent_)
            mdiParent_->MDIActivate(this);
        else
            SetForegroundWindow(Handle());
        if (activeControl_ && activeControl_->CanFocus())
            ::SetFocus(activeControl_->Handle());
    } else {
        DoHide();
        if (HandleAllocated())
            ShowWindow(Handle(), SW_HIDE);
        // Hiding the active MDI child hands activation to another child of the same parent.
        if (mdiParent_ && mdiParent_->activeMDIChild_ == this)
            mdiParent_->ActivateNextMDIChild(this);
    }
}

void TCustomForm::Show()
{
    SetVisible(true);
    BringToFront();
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::Close()
{
    // A modal form only records mrCancel; the ShowModal loop sees the result and runs the close
    // handlers itself.
    if (modal_) {
        modalResult_ = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = caHide;
    DoClose(action);
    if (action == caNone)
        return;
    // Closing the main form ends the application whatever action came back (except caNone); caFree
    // reaches Release through the final else.
    if (Application && Application->MainForm() == this)
        Application->Terminate();
    else if (action == caHide)
        Hide();
    else if (action == caMinimize)
        SetWindowState(wsMinimized);
    else
        Release();
}

void TCustomForm::Release()
{
    // With a window, deletion is posted as CM_RELEASE and happens once the current message
    // handling has returned, since the caller may still be running inside this form; without a
    // window, the form is deleted at once.
    if (HandleAllocated())
        PostMessageA(Handle(), CM_RELEASE, 0, 0);
    else
        delete this;
}

void TCustomForm::CMRelease(TMessage&) { delete this; }

TModalResult TCustomForm::ShowModal()
{
    // This throws for a form that is already visible, disabled or modal.
    if (Visible() || !Enabled() || modal_)
        throw EInvalidOperation(consts::SCannotShowModal);
    if (GetCapture())
        ReleaseCapture();
    // The window to come back to when this one goes.
    const HWND activeBefore = GetActiveWindow();
    // Every other form is disabled while this one is up.
    std::vector<HWND> disabled;
    // Only other forms that are both enabled and visible are disabled and remembered, so forms
    // that were already disabled stay disabled afterwards.
    for (int i = 0; Screen && i < Screen->FormCount(); ++i) {
        TCustomForm* f = Screen->Forms(i);
        if (f != this && f->HandleAllocated() && IsWindowEnabled(f->Handle()) && IsWindowVisible(f->Handle())) {
            EnableWindow(f->Handle(), FALSE);
            disabled.push_back(f->Handle());
        }
    }
    const auto giveBack = [&](bool hadKeyboard) {
        modal_ = false;
        for (HWND h : disabled)
            EnableWindow(h, TRUE);
        vls::user::GiveActivationBack(activeBefore, hadKeyboard);
    };
    modal_ = true;
    modalResult_ = mrNone;
    bool hadKeyboard = false;
    try {
        Show();
        while (true) {
            Application->HandleMessage();
            if (Application->Terminated())
                break;
            // A nonzero result (set by SetModalResult or by Close) ends the loop only if
            // OnCloseQuery allows it and OnClose does not answer caNone; otherwise the result is
            // reset to mrNone and the form stays up. After Terminate, the loop ends with whatever
            // result is current, possibly mrNone.
            if (modalResult_ != mrNone) {
                // The close handlers may keep the form open.
                TCloseAction action = caHide;
                if (!CloseQuery())
                    action = caNone;
                else
                    DoClose(action);
                if (action == caNone) {
                    modalResult_ = mrNone;
                    continue;
                }
                break;
            }
        }
        // This is measured before Hide, because hiding the window moves activation elsewhere.
        hadKeyboard = HandleAllocated() && GetActiveWindow() == Handle();
        Hide();
    } catch (...) {
        // On an exception, the other forms are re-enabled and activation is given back before
        // rethrowing, so the application is not left with every form disabled.
        giveBack(HandleAllocated() && GetActiveWindow() == Handle());
        throw;
    }
    giveBack(hadKeyboard);
    return modalResult_;
}

void TCustomForm::SetActiveControl(TWinControl* c)
{
    if (activeControl_ == c)
        return;
    // This throws for the form itself or for a control whose parent form is another form.
    // Otherwise the control is stored, and it gets the focus now only if the form is showing and
    // active; WMActivate, CMShowingChanged2 and FocusInside apply it later.
    if (c && (c == this || c->ParentForm() != this))
        throw EInvalidOperation(consts::SCannotFocus);
    activeControl_ = c;
    if (c && Showing() && active_ && c->CanFocus())
        ::SetFocus(c->Handle());
}

void TCustomForm::FocusInside()
{
    if (formStyle_ == fsMDIForm && activeMDIChild_) {
        activeMDIChild_->FocusInside();
        return;
    }
    if (!HandleAllocated() || !IsWindowVisible(Handle()))
        return;
    if (activeControl_ && activeControl_->CanFocus()) {
        ::SetFocus(activeControl_->Handle());
        return;
    }
    const HWND before = ::GetFocus();
    SelectNext(nullptr, true, true);
    // If SelectNext found nothing to focus, the form's own window takes the keyboard unless it
    // already had it.
    if (::GetFocus() == before && before != Handle())
        ::SetFocus(Handle());
}

void TCustomForm::SetFocusedControl(TWinControl* c)
{
    if (c == this || c == enteredControl_)
        return;
    // The old control gets CM_EXIT, the new one CM_ENTER, and then the form gets CM_FOCUSCHANGED
    // with the new control in LParam. The old control is told only while IsLiveObject accepts it.
    TWinControl* old = enteredControl_;
    activeControl_ = c;
    enteredControl_ = c;
    if (old && IsLiveObject(old))
        old->Perform(CM_EXIT, 0, 0);
    if (c)
        c->Perform(CM_ENTER, 0, 0);
    Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<LPARAM>(c));
}

namespace {

// The list is built depth-first in preorder: a container comes before its children, in Controls
// order. For example, a panel P holding A and B, followed by a button C, gives P, A, B, C. Every
// windowed control is listed; SelectNext does the TabStop filtering.
void CollectTabStops(TWinControl* parent, std::vector<TWinControl*>& out)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* w = dynamic_cast<TWinControl*>(parent->Controls(i));
        if (!w)
            continue;
        out.push_back(w);
        CollectTabStops(w, out);
    }
}

// Hidden or disabled controls are skipped together with their children. The walk stops at the
// first control that leaves a nonzero Result and returns true.
bool Broadcast(TWinControl* parent, TMessage& m)
{
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* c = parent->Controls(i);
        if (!c->Visible() || !c->Enabled())
            continue;
        c->WindowProc(m);
        if (m.Result != 0)
            return true;
        if (auto* w = dynamic_cast<TWinControl*>(c); w && Broadcast(w, m))
            return true;
    }
    return false;
}

}  // namespace

void TCustomForm::SelectNext(TWinControl* current, bool forward, bool checkTabStop)
{
    std::vector<TWinControl*> order;
    CollectTabStops(this, order);
    if (order.empty())
        return;
    auto it = std::find(order.begin(), order.end(), current);
    // When current is not in the list, the start index makes the first step land on the first
    // control going forward or the last control going backward. For example, with 3 controls,
    // forward starts at 2 and steps to 0, while backward starts at 0 and steps to 2. Each control
    // is tried at most once, and current itself is tried last.
    size_t index = it == order.end() ? (forward ? order.size() - 1 : 0) : static_cast<size_t>(it - order.begin());
    for (size_t step = 0; step < order.size(); ++step) {
        index = forward ? (index + 1) % order.size() : (index + order.size() - 1) % order.size();
        TWinControl* c = order[index];
        if ((!checkTabStop || c->TabStop()) && c->CanFocus()) {
            c->SetFocus();
            return;
        }
    }
}

void TCustomForm::CMDialogKey(TMessage& m)
{
    const WORD key = static_cast<WORD>(m.WParam);
    if (key == VK_TAB) {
        // GetKeyState is negative while Shift is down, so Shift+Tab moves backward. A Result of 1
        // marks the Tab as taken.
        SelectNext(activeControl_, GetKeyState(VK_SHIFT) >= 0, true);
        m.Result = 1;
        return;
    }
    // Return and Escape go to the default and cancel buttons.
    m.Result = 0;
    Broadcast(this, m);
}

void TCustomForm::CMDialogChar(TMessage& m)
{
    // Result is cleared first, so any nonzero value afterwards comes from a control that took the
    // character.
    m.Result = 0;
    Broadcast(this, m);
    // Alt and a letter of the parent's menu bar work from inside a child.
    if (m.Result == 0 && mdiParent_)
        m.Result = mdiParent_->Perform(CM_DIALOGCHAR, m.WParam, m.LParam);
}

// "&&" stands for a literal ampersand and is skipped; only the first single & counts, and a
// trailing & is ignored because the loop stops one before the end. For example, "Save && &Exit"
// with 'E' skips the pair, reaches "&E" and returns true.
bool IsAccel(WORD key, const AnsiString& text)
{
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return AnsiUpperCase(AnsiString(1, text[i + 1])) == AnsiUpperCase(AnsiString(1, static_cast<char>(key)));
    }
    return false;
}

bool TCustomForm::DoKeyDown(WORD& key, TShiftState shift)
{
    KeyDown(key, shift);
    // KeyDown zeroing the key means it was consumed; this returns true in that case.
    return key == 0;
}

bool TCustomForm::DoKeyPress(char& key)
{
    KeyPress(key);
    return key == 0;
}

void TCustomForm::WMClose(TMessage&) { Close(); }

void TCustomForm::WMActivate(TMessage& m)
{
    // The default handling runs before Activate, and before focus is restored to the active MDI
    // child or the active control.
    DefaultHandler(m);
    if (LOWORD(m.WParam) != WA_INACTIVE) {
        Activate();
        // An MDI parent's keys belong to its active child.
        if (formStyle_ == fsMDIForm && activeMDIChild_)
            activeMDIChild_->FocusInside();
        else if (activeControl_ && activeControl_->CanFocus())
            ::SetFocus(activeControl_->Handle());
    } else {
        Deactivate();
    }
}

void TCustomForm::WMSysCommand(TMessage& m)
{
    // The system uses the low four bits of a WM_SYSCOMMAND WParam, so they are masked off before
    // comparing. For SC_KEYMENU, LParam holds the character typed after Alt.
    const WPARAM cmd = m.WParam & 0xFFF0;
    // Alt+- is the active MDI child's own system menu, as Alt+Space is the
    // parent's.
    if (cmd == SC_KEYMENU && m.LParam == '-' && formStyle_ == fsMDIForm) {
        if (activeMDIChild_ && activeMDIChild_->HandleAllocated() && IsWindowVisible(activeMDIChild_->Handle()))
            SendMessageA(activeMDIChild_->Handle(), WM_SYSCOMMAND, SC_KEYMENU, ' ');
        return;
    }
    // The field is set directly rather than through SetWindowState, because the default handling
    // below already minimizes, maximizes or restores the window.
    if (cmd == SC_MINIMIZE)
        windowState_ = wsMinimized;
    else if (cmd == SC_MAXIMIZE)
        windowState_ = wsMaximized;
    else if (cmd == SC_RESTORE)
        windowState_ = wsNormal;
    DefaultHandler(m);
}

void TCustomForm::Paint() { OnPaint(this); }

void TCustomForm::PaintWindow(HDC dc)
{
    // The canvas borrows the paint DC only while Paint runs, and is detached on both the normal
    // and the exceptional path, so it never keeps the DC after the paint message.
    canvas_->FreeHandle();
    canvas_->SetHandle(dc);
    try {
        Paint();
    } catch (...) {
        canvas_->SetHandle(nullptr);
        throw;
    }
    canvas_->SetHandle(nullptr);
}

}  // namespace vcl
