#pragma once
// Registers the ".dbc" document type with the desktop: a freedesktop MIME
// package for *.dbc and a .desktop entry that opens such files with this
// program, both under $XDG_DATA_HOME (default ~/.local/share). Files are only
// rewritten when their content differs, so a start with nothing to change
// writes nothing.

#include <QString>
#include <QStringList>

namespace kestrel::ui {

inline constexpr char kDocumentMimeType[] = "application/x-kestrel-document";

struct CShellRegistrationResult {
    QStringList m_written;  // files created or rewritten
    QStringList m_failed;   // files that could not be written
};

// The data folder of the current user: $XDG_DATA_HOME when set to an absolute
// path, else ~/.local/share.
QString UserDataHome();

// The .desktop entry's Exec value for the program at executablePath, quoted
// by the rules of the desktop-entry format.
QString DesktopExecValue(const QString& executablePath);

// Writes the MIME package, the .desktop entry and the icons below dataHome.
// runUpdaters: refresh the desktop's MIME and application caches after a
// change (update-mime-database, update-desktop-database, when installed).
CShellRegistrationResult RegisterShellFileTypes(const QString& dataHome,
                                                const QString& executablePath, bool runUpdaters);

}  // namespace kestrel::ui
