// The OpenGL device drawing offscreen for a window of the headless backend:
// the window's picture is the device's last presented one, through the
// gamma ramp.
#include "platform/d3d8/d3d8_gl.h"
#include "platform/d3d8/d3d8_recording.h"
#include "platform/win32/backend/headless/headless_backend.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

struct Module {
    std::string name;
    bool dynamicTls;  // holds TLS the C library gives out block by block
};

std::vector<Module> LoadedModules()
{
    std::vector<Module> modules;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            Module module{info->dlpi_name ? info->dlpi_name : "", false};
            if (info->dlpi_tls_modid != 0) {
                bool staticTls = false;
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    if (info->dlpi_phdr[i].p_type != PT_DYNAMIC)
                        continue;
                    const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                    for (; entry->d_tag != DT_NULL; ++entry)
                        if (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_STATIC_TLS))
                            staticTls = true;
                }
                module.dynamicTls = !staticTls;
            }
            static_cast<std::vector<Module>*>(data)->push_back(module);
            return 0;
        },
        &modules);
    return modules;
}

const std::vector<Module> gModulesAtStart = LoadedModules();

// A window of the headless backend with an offscreen device drawing for it.
struct OffscreenWindow {
    OffscreenWindow(HWND tag, int width, int height) : window(tag)
    {
        D3D8ResetTestOptions();
        vls::backend::NativeWindowDesc desc;
        desc.tag = window;
        desc.width = width;
        desc.height = height;
        backend->CreateNativeWindow(desc);
        d3d = Direct3DCreate8(D3D_SDK_VERSION);
        D3DCAPS8 caps{};
        d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
        D3DPRESENT_PARAMETERS params{};
        params.BackBufferWidth = width;
        params.BackBufferHeight = height;
        device = vls::d3d8::createOffscreenDevice(d3d, window, params, caps);
    }
    ~OffscreenWindow()
    {
        ReleaseDevice();
        d3d->Release();
    }
    void ReleaseDevice()
    {
        if (device)
            device->Release();
        device = nullptr;
    }

    const HWND window;
    const decltype(vls::backend::CreateHeadlessBackend()) backend = vls::backend::CreateHeadlessBackend();
    IDirect3D8* d3d = nullptr;
    IDirect3DDevice8* device = nullptr;
};

TEST(GlDeviceOffscreen, TheHeadlessWindowShowsEachPresentedPictureThroughTheGammaRamp)
{
    OffscreenWindow shown(reinterpret_cast<HWND>(0x10040), 1024, 768);
    const HWND window = shown.window;
    IDirect3DDevice8* device = shown.device;
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(vls::headless::PresentedSurface(window), nullptr) << "nothing presented yet";

    D3DGAMMARAMP ramp{};
    for (int i = 0; i < 256; ++i) ramp.red[i] = ramp.green[i] = ramp.blue[i] = static_cast<WORD>((i / 2) * 256);
    device->SetGammaRamp(D3DSGR_CALIBRATE, &ramp);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
    const D3DRECT corner{0, 0, 10, 10};
    device->Clear(1, &corner, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);
    // Drawn but not presented: the window keeps showing the last picture.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);

    const vls::backend::Surface* picture = vls::headless::PresentedSurface(window);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width, 1024);
    ASSERT_EQ(picture->height, 768);
    // 0x80 halved by the ramp, and full red halved.
    EXPECT_EQ(picture->Row(400)[500], 0xFF404040u);
    EXPECT_EQ(picture->Row(5)[5], 0xFF7F0000u);

    shown.ReleaseDevice();
    EXPECT_EQ(vls::headless::PresentedSurface(window), nullptr) << "the window's own surface again, never shown";
}

// The leak check of the sanitizer run-time guesses where a dynamic TLS block
// starts from its address and can guess wrong, crashing its tracer at exit:
// on the sanitizer build, every library the driver needs with such TLS is
// linked at start, so drawing opens none late.
TEST(GlDeviceOffscreen, OnTheSanitizerBuildDrawingOpensNoLibraryWithDynamicTls)
{
    if (!kSanitized)
        GTEST_SKIP() << "only the sanitizer build links the driver's libraries at start";
    OffscreenWindow drawn(reinterpret_cast<HWND>(0x10041), 64, 64);
    IDirect3DDevice8* device = drawn.device;
    ASSERT_NE(device, nullptr);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 1.0f, 0);
    device->Present(nullptr, nullptr, nullptr, nullptr);

    std::string late;
    for (const Module& module : LoadedModules()) {
        const bool atStart = std::any_of(gModulesAtStart.begin(), gModulesAtStart.end(),
            [&](const Module& before) { return before.name == module.name; });
        if (module.dynamicTls && !atStart)
            late += module.name + "\n";
    }
    EXPECT_EQ(late, "") << "opened while drawing, with dynamic TLS";
}

}  // namespace
