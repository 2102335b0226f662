/*
 * Skins the frame of the VCL form that owns it, as a hook on that form. The constructor takes the
 * form's caption and constraints, sets the form's own border and scrolling, and creates the option
 * objects. Loaded then attaches the hook, records the full and frame sizes, chains the form's
 * OnShortCut, and either refreshes the frame or posts SK_SETWINDOWSTATE to apply a streamed window
 * state. Setters store their value and call UpdateFrame except while loading. The destructor
 * undoes the chaining, the tray icon and the handler takeovers before freeing what it owns.
 */
#include "skin/forms/sk_custom_form.h"

#include "platform/win32/shell/shellapi.h"
#include "skin/controls/sk_paint_buffer.h"
#include "skin/graphics/sk_system.h"

namespace skin {

using vcl::TCustomForm;

const vcl::TEnumInfo kBorderStyleInfo{"TSkBorderStyle", {"kbsNone", "kbsStandard", "kbsToolWindow"}};
const vcl::TEnumInfo kBorderIconInfo{
    "TSkBorderIcon", {"kbiClose", "kbiSystemMenu", "kbiMinimize", "kbiMaximize", "kbiHelp", "kbiRollup", "kbiTray"}};
const vcl::TEnumInfo kWindowStateInfo{"TSkWindowState",
                                      {"kwsNormal", "kwsMaximized", "kwsMinimized", "kwsRollup", "kwsTray"}};
const vcl::TEnumInfo kFormPerformanceInfo{
    "TSkFormPerformance", {"ksfpNoBuffer", "ksfpSharedBuffer", "ksfpPersistentBuffer", "ksfpDoubleBuffer"}};

namespace {

// Default icons for a top-level form: every icon except kbiHelp. An MDI child drops kbiTray as
// well.
const TSkBorderIcons kDefaultIcons{kbiClose, kbiSystemMenu, kbiMinimize, kbiMaximize, kbiRollup, kbiTray};

}  // namespace

// Publishes the frame's options and events and routes non-client, mouse, paint, activation and SK_
// messages to their handlers.
VCL_IMPLEMENT_CLASS(TSkCustomForm, TSkHook, [](auto& b) {
    using T = TSkCustomForm;
    b.Bool("Active", &T::Active, &T::SetActive, true);
    b.Object("Animation", &T::Animation, &T::SetAnimation);
    b.Object("Blending", &T::Blending, &T::SetBlending);
    b.Set("BorderIcons", &kBorderIconInfo, &T::BorderIcons, &T::SetBorderIcons,
          std::optional<TSkBorderIcons>(kDefaultIcons));
    b.Enum("BorderStyle", &kBorderStyleInfo, &T::BorderStyle, &T::SetBorderStyle,
           std::optional<TSkBorderStyle>(kbsStandard));
    b.WStr("Caption", &T::Caption, &T::SetCaption);
    b.Object("Dragging", &T::Dragging, &T::SetDragging);
    b.Object("Gravitation", &T::Gravitation, &T::SetGravitation);
    b.Object("Constraints", &T::Constraints, &T::SetConstraints);
    b.Object("MenuBar", &T::MenuBar, &T::SetMenuBar);
    b.Object("SystemMenuOptions", &T::SystemMenuOptions, &T::SetSystemMenuOptions);
    b.Object("SystemMenuLink", &T::SystemMenuLink, &T::SetSystemMenuLink);
    b.Object("TrayMenuOptions", &T::TrayMenuOptions, &T::SetTrayMenuOptions);
    b.Object("TrayMenuLink", &T::TrayMenuLink, &T::SetTrayMenuLink);
    b.Bool("MinimizeApplication", &T::MinimizeApplication, &T::SetMinimizeApplication, true);
    b.Enum("Performance", &kFormPerformanceInfo, &T::Performance, &T::SetPerformance,
           std::optional<TSkFormPerformance>(ksfpNoBuffer));
    b.Object("Shadow", &T::Shadow, &T::SetShadow);
    b.Bool("StayOnTop", &T::StayOnTop, &T::SetStayOnTop, false);
    b.Bool("StretchBackground", &T::StretchBackground, &T::SetStretchBackground, false);
    b.Enum("WindowState", &kWindowStateInfo, &T::WindowState, &T::SetWindowState,
           std::optional<TSkWindowState>(kwsNormal));
    b.Event("OnCreate", &T::OnCreate);
    b.Event("OnPaint", &T::OnPaint);
    b.Event("OnClose", &T::OnClose);
    b.Event("OnMinimize", &T::OnMinimize);
    b.Event("OnMaximize", &T::OnMaximize);
    b.Event("OnRollup", &T::OnRollup);
    b.Event("OnMinToTray", &T::OnMinToTray);
    b.Event("OnResize", &T::OnResize);
    b.Message(WM_NCCALCSIZE, &T::WMNCCalcSize);
    b.Message(WM_NCHITTEST, &T::WMNCHitTest);
    b.Message(WM_NCPAINT, &T::WMNCPaint);
    b.Message(WM_NCACTIVATE, &T::WMNCActivate);
    b.Message(WM_NCLBUTTONDOWN, &T::WMNCButtonDown);
    b.Message(WM_NCRBUTTONDOWN, &T::WMNCButtonDown);
    b.Message(WM_NCLBUTTONUP, &T::WMNCButtonUp);
    b.Message(WM_NCRBUTTONUP, &T::WMNCButtonUp);
    b.Message(WM_NCMOUSEMOVE, &T::WMNCMouseMove);
    b.Message(WM_NCLBUTTONDBLCLK, &T::WMNCLButtonDblClk);
    b.Message(WM_LBUTTONUP, &T::WMLButtonUp);
    b.Message(WM_MOUSEMOVE, &T::WMMouseMove);
    b.Message(WM_CAPTURECHANGED, &T::WMCaptureChanged);
    b.Message(WM_ACTIVATE, &T::WMActivate);
    b.Message(WM_PAINT, &T::WMPaint);
    b.Message(WM_ERASEBKGND, &T::WMEraseBkgnd);
    b.Message(SKM_BACKGROUNDREQUEST, &T::SkmBackgroundRequest);
    b.Message(WM_WINDOWPOSCHANGING, &T::WMWindowPosChanging);
    b.Message(WM_SYSCOMMAND, &T::WMSysCommand);
    b.Message(WM_THEMECHANGED, &T::WMThemeChanged);
    b.Message(SK_UPDATEFRAME, &T::SkUpdateFrame);
    b.Message(SK_MAXIMIZE, &T::SkMaximize);
    b.Message(SK_SETWINDOWSTATE, &T::SkSetWindowState);
    b.Message(SK_PAINTFRAMETO, &T::SkPaintFrameTo);
})

TSkCustomForm::TSkCustomForm(vcl::TComponent* owner)
    : TSkHook(owner),
      animation_(new TSkAnimation()),
      blending_(new TSkBlending()),
      dragging_(new TSkDragging()),
      gravitation_(new TSkGravitation()),
      constraints_(new vcl::TSizeConstraints()),
      systemMenuOptions_(new TSkPopupMenuOptions()),
      trayMenuOptions_(new TSkPopupMenuOptions()),
      shadow_(new TSkShadow()),
      snapshot_(new TSkBitmap())
{
    // Changes to blending or shadow rebuild the frame through OptionChanged, which waits until
    // loading ends.
    blending_->OnChange = [this](vcl::TObject* s) { OptionChanged(s); };
    shadow_->OnChange = [this](vcl::TObject* s) { OptionChanged(s); };
    // The owning form's own caption bar is set to sizeable with only a minimize icon, and
    // AutoScroll is turned off. Its constraints are copied into constraints_.
    if (auto* form = dynamic_cast<TCustomForm*>(owner)) {
        caption_ = vcl::AnsiToWide(form->Caption());
        form->SetBorderStyle(vcl::bsSizeable);
        form->SetBorderIcons(vcl::TBorderIcons{vcl::biMinimize});
        form->SetAutoScroll(false);
        constraints_->Assign(form->Constraints());
        // An MDI child never minimizes the application, gets gravitation 9 and has no tray icon.
        if (form->FormStyle() == vcl::fsMDIChild) {
            minimizeApplication_ = false;
            gravitation_->SetSize(9);
            borderIcons_ = TSkBorderIcons{kbiClose, kbiSystemMenu, kbiMinimize, kbiMaximize, kbiRollup};
        }
    }
    canvas_ = new vcl::TCanvas();
    // The hidden tray window that receives TrayWndProc messages is made only at run time.
    if (!Designing())
        trayWindow_ = vcl::AllocateHWnd([this](vcl::TMessage& m) { TrayWndProc(m); });
}

TSkCustomForm::~TSkCustomForm()
{
    RemoveMDIClientProc();
    // The state is reset to normal before the parent's caption is updated.
    if (windowState_ == kwsMaximized) {
        // A maximized MDI child going away takes its buttons off the
        // parent's bar and its name out of the parent's caption.
        windowState_ = kwsNormal;
        if (vcl::TControl* bar = MDIParentMenuBar(); bar && FrameMenus())
            FrameMenus()->MenuBarHideWindowButtons(bar);
        UpdateMDICaption();
    }
    // The frame is deactivated before the owner's and the application's handlers are put back.
    SetActive(false);
    // The form outlives its components' destruction; its key handling must
    // not call into this frame any more.
    if (vcl::TCustomForm* form = OwnerForm(); form && shortCutChained_)
        form->OnShortCut = previousShortCut_;
    // The application handlers are restored only if Loaded or a state change took them.
    if (appHandlersTaken_ && vcl::Application) {
        vcl::Application->OnMinimize = previousAppMinimize_;
        vcl::Application->OnRestore = previousAppRestore_;
    }
    if (trayIconShown_)
        DeleteTrayIcon();
    if (trayWindow_)
        vcl::DeallocateHWnd(trayWindow_);
    // The cached canvas DC is released to the window it came from.
    if (canvasDC_ && canvasWindow_)
        ReleaseDC(canvasWindow_, canvasDC_);
    delete canvas_;
    delete persistentBuffer_;
    delete animationImage_;
    delete snapshot_;
    delete animation_;
    delete blending_;
    delete dragging_;
    delete gravitation_;
    delete constraints_;
    delete systemMenuOptions_;
    delete trayMenuOptions_;
    delete shadow_;
    if (smallIcon_)
        DestroyIcon(smallIcon_);
}

TCustomForm* TSkCustomForm::OwnerForm() const { return dynamic_cast<TCustomForm*>(Owner()); }

int TSkCustomForm::GetMetric(int index) { return GetSystemMetrics(index); }

int TSkCustomForm::ShadowSize() const
{
    // A maximized form has no shadow margin.
    return shadow_->Enabled() && windowState_ != kwsMaximized ? shadow_->Size() : 0;
}

void TSkCustomForm::OptionChanged(vcl::TObject*)
{
    if (!Loading())
        UpdateFrame();
}

// ---------------------------------------------------------------- setters

void TSkCustomForm::SetBorderIcons(TSkBorderIcons v)
{
    if (v == borderIcons_)
        return;
    borderIcons_ = v;
    if (!Loading())
        UpdateFrame();
}

void TSkCustomForm::SetBorderStyle(TSkBorderStyle v)
{
    if (v == borderStyle_)
        return;
    borderStyle_ = v;
    if (!Loading())
        UpdateFrame();
}

void TSkCustomForm::SetConstraints(vcl::TSizeConstraints* v)
{
    // The new limits are copied at once; after loading, the owner is grown to any positive minimum
    // width or height. Maximum limits are not applied here.
    constraints_->Assign(v);
    if (Loading())
        return;
    if (TCustomForm* form = OwnerForm()) {
        if (constraints_->MinWidth() > 0 && form->Width() < constraints_->MinWidth())
            form->SetWidth(constraints_->MinWidth());
        if (constraints_->MinHeight() > 0 && form->Height() < constraints_->MinHeight())
            form->SetHeight(constraints_->MinHeight());
    }
    UpdateFrame();
}

void TSkCustomForm::SetCaption(const vcl::WideString& v)
{
    if (v == caption_)
        return;
    caption_ = v;
    // The new caption reaches the owner's text converted to ANSI.
    if (auto* control = dynamic_cast<vcl::TControl*>(Owner()))
        control->SetText(vcl::WideToAnsi(v));
}

void TSkCustomForm::SetMenuBar(vcl::TControl* v)
{
    if (menuBar_ == v)
        return;
    menuBar_ = v;
    // FreeNotification lets Notification clear menuBar_ when the menu bar is freed.
    if (v)
        v->FreeNotification(this);
}

void TSkCustomForm::SetSystemMenuLink(vcl::TPopupMenu* v)
{
    // There is no equality check; registering again for the same menu does no harm.
    systemMenuLink_ = v;
    if (v)
        v->FreeNotification(this);
}

void TSkCustomForm::SetTrayMenuLink(vcl::TPopupMenu* v)
{
    trayMenuLink_ = v;
    if (v)
        v->FreeNotification(this);
}

void TSkCustomForm::SetStayOnTop(bool v)
{
    if (v == stayOnTop_)
        return;
    stayOnTop_ = v;
    // Applied at once only if the owner's handle exists; otherwise Loaded applies it.
    if (auto* control = dynamic_cast<vcl::TWinControl*>(Owner()); control && control->HandleAllocated())
        SetWindowPos(control->Handle(), v ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TSkCustomForm::SetWindowState(TSkWindowState v)
{
    // While loading, the state is only recorded; Loaded applies it once the window exists.
    if (Loading()) {
        loadedState_ = v;
        loadedStatePending_ = v != kwsNormal;
        return;
    }
    // In the designer the state is only stored, with no window action.
    if (Designing()) {
        windowState_ = v;
        return;
    }
    // Each case runs the matching action rather than assigning windowState_.
    switch (v) {
    case kwsNormal: Restore(); break;
    case kwsMaximized: Maximize(); break;
    case kwsMinimized: Minimize(); break;
    case kwsRollup: Rollup(); break;
    case kwsTray: MinimizeToTray(); break;
    }
}

void TSkCustomForm::Notification(vcl::TComponent* component, vcl::TOperation operation)
{
    TSkHook::Notification(component, operation);
    if (operation != vcl::opRemove)
        return;
    // Freed links are cleared so the frame never uses a dangling pointer.
    if (component == menuBar_)
        menuBar_ = nullptr;
    if (component == systemMenuLink_)
        systemMenuLink_ = nullptr;
    if (component == trayMenuLink_)
        trayMenuLink_ = nullptr;
}

// ---------------------------------------------------------------- loading

void TSkCustomForm::Loaded()
{
    TSkHook::Loaded();
    // At design time the frame never hooks the form.
    if (Designing())
        return;
    auto* owner = dynamic_cast<vcl::TWinControl*>(Owner());
    SetControl(owner);
    TCustomForm* form = OwnerForm();
    if (form) {
        fullWidth_ = form->Width();
        fullHeight_ = form->Height();
        // The frame size excludes the shadow margin, which is part of the full window size.
        frameWidth_ = fullWidth_ - ShadowSize();
        frameHeight_ = fullHeight_ - ShadowSize();
    }
    // The snapshot bitmap is only needed for blending or shadow.
    if (blending_->Enabled() || shadow_->Enabled())
        snapshot_->SetSize(fullWidth_, fullHeight_);
    InstallMDIClientProc();
    if (form) {
        // Keeps the form's previous OnShortCut so FormShortCut can pass keys on and the destructor
        // can restore it.
        previousShortCut_ = form->OnShortCut;
        shortCutChained_ = true;
        form->OnShortCut = [this](vcl::TMessage& m, bool& handled) { FormShortCut(m, handled); };
    }
    UpdateTrayIcon();
    if (loadedStatePending_ && form) {
        // A rolled-up form comes back to these bounds before it rolls up.
        normalBounds_ = form->BoundsRect();
        // Shown below the screen first, so the window exists when the state
        // is applied and nothing flashes at the normal place; the state
        // stays pending until the posted message applies it.
        form->SetBounds(form->Left(), vcl::Screen->Height(), form->Width(), form->Height());
        PostMessageA(form->Handle(), SK_SETWINDOWSTATE, static_cast<WPARAM>(loadedState_), 0);
    } else if (form) {
        // OnResize is detached while the frame is built, and restored even if UpdateFrame throws.
        const vcl::TNotifyEvent resize = form->OnResize;
        form->OnResize = nullptr;
        try {
            UpdateFrame();
        } catch (...) {
            form->OnResize = resize;
            throw;
        }
        form->OnResize = resize;
    }
    OnCreate(this);
    // Topmost is applied here because SetStayOnTop could not act before the window existed.
    if (stayOnTop_ && owner)
        SetWindowPos(owner->Handle(), HWND_TOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOCOPYBITS);
}

void TSkCustomForm::FormShortCut(vcl::TMessage& m, bool& handled)
{
    // The skinned menu bar gets the first chance at a shortcut; otherwise the key goes to the
    // form's previous handler.
    if (menuBar_ && FrameMenus() && FrameMenus()->MenuBarIsShortCut(menuBar_, m)) {
        handled = true;
        return;
    }
    previousShortCut_(m, handled);
}

}  // namespace skin
