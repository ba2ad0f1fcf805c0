#pragma once
// The application looks of the View menu: each look is a Qt style with a
// palette of its own.

#include <QPalette>
#include <QString>

namespace kestrel::ui {

inline constexpr int kDefaultLook = 210;

struct CLook {
    int m_nId = 0;
    QString m_strStyle;  // Qt style key: "Windows" (the plain, classic style) or "Fusion"
    QPalette m_palette;
};

// The look for a command number 205 to 219; any other number gives the
// Office 2007 look in its current colour scheme (blue when none was chosen).
CLook LookFor(int id);

// Sets the look's style and palette on the whole application.
void ApplyLookToApplication(int id);

}  // namespace kestrel::ui
