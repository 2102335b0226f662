#include "skin/forms/sk_forms_unit.h"

#include "skin/controls/sk_combo_box.h"
#include "skin/forms/sk_custom_form.h"
#include "skin/forms/sk_hook.h"

namespace skin {

namespace {
const bool g_picturesRegistered = (RegisterFrameButtonPictures(), true);
}

// The frame is found by its class's name from the controls below it (a
// status bar's size grip hands its press to the frame), so it is known to
// the class registry.
void InitFormsUnit()
{
    vcl::RegisterClass(TSkCustomForm::StaticClass());
    InstallComboFrames();
}

void FinalizeFormsUnit()
{
    InstallComboFrameSwitch(nullptr);
    FreeHookList();
}

}  // namespace skin
