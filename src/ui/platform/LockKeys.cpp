#include "ui/platform/LockKeys.h"

#include <dlfcn.h>

#include <QGuiApplication>

namespace kestrel::ui {

namespace {

// XkbGetIndicatorState from libX11, looked up at run time so the program
// needs no X11 headers or link and runs unchanged on other displays.
using GetIndicatorStateFn = int (*)(void* display, unsigned int device, unsigned int* state);
constexpr unsigned int kXkbUseCoreKbd = 0x0100;

GetIndicatorStateFn ResolveGetIndicatorState() {
    static const GetIndicatorStateFn fn = []() -> GetIndicatorStateFn {
        void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (lib == nullptr) {
            return nullptr;
        }
        return reinterpret_cast<GetIndicatorStateFn>(dlsym(lib, "XkbGetIndicatorState"));
    }();
    return fn;
}

}  // namespace

std::optional<CLockKeys> QueryLockKeys() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return std::nullopt;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->display() == nullptr) {
        return std::nullopt;
    }
    const GetIndicatorStateFn getState = ResolveGetIndicatorState();
    unsigned int state = 0;
    if (getState == nullptr || getState(x11->display(), kXkbUseCoreKbd, &state) != 0) {
        return std::nullopt;
    }
    // The core keyboard's first three indicators are Caps, Num and Scroll Lock.
    return CLockKeys{(state & 1u) != 0, (state & 2u) != 0, (state & 4u) != 0};
}

}  // namespace kestrel::ui
