#pragma once
// The two zoom pointers: a magnifier with a plus (zoom in) and with a minus
// (zoom out), drawn rather than loaded.

#include <QCursor>

namespace kestrel::ui {

inline constexpr int kZoomInCursor = 318;
inline constexpr int kZoomOutCursor = 107;

// The cursor of resource kZoomInCursor or kZoomOutCursor.
QCursor ZoomCursor(int resource);

}  // namespace kestrel::ui
