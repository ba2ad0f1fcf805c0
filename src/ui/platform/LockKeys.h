#pragma once
// The state of the Caps, Num and Scroll lock keys, where the platform tells it.

#include <optional>

namespace kestrel::ui {

struct CLockKeys {
    bool m_bCaps = false;
    bool m_bNum = false;
    bool m_bScroll = false;
};

// The current lock-key state, or nothing when the platform does not say (any
// display but X11, or an X server without the keyboard extension).
std::optional<CLockKeys> QueryLockKeys();

}  // namespace kestrel::ui
