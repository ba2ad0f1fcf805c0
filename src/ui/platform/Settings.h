#pragma once
// The program's kept settings: one QSettings store under the organisation
// "Local AppWizard-Generated Applications" and the application "Kestrel2.0".

#include <QSettings>
#include <QString>
#include <QStringList>
#include <memory>

namespace kestrel::ui {

inline constexpr char kSettingsOrganization[] = "Local AppWizard-Generated Applications";
inline constexpr char kSettingsApplication[] = "Kestrel2.0";

// Keys.
inline constexpr char kKeyApplicationLook[] = "ApplicationLook";
inline constexpr char kKeySupportEmail[] = "SupportEmail";
inline constexpr char kKeyRecentFiles[] = "Recent File List";  // group of File1..File4
inline constexpr char kKeyFrameGeometry[] = "MainFrame/Geometry";
inline constexpr char kKeyFrameState[] = "MainFrame/State";
inline constexpr char kKeyToolbars[] = "Toolbars";  // group: hidden buttons, user toolbars
// 1: every file is opened with the tolerant reader, without asking.
inline constexpr char kKeyOpenAnyway[] = "OpenAnyway";
// 1: a save keeps the layout of the file the document was read from.
inline constexpr char kKeyKeepLayout[] = "KeepLayout";

inline constexpr int kRecentFileCount = 4;

// A fresh handle on the store; each call sees what earlier handles wrote.
std::unique_ptr<QSettings> OpenSettings();

int GetProfileInt(const QString& key, int defaultValue);
void WriteProfileInt(const QString& key, int value);
QString GetProfileString(const QString& key, const QString& defaultValue);
void WriteProfileString(const QString& key, const QString& value);

// The recent-file list, most recent first, at most kRecentFileCount entries.
QStringList ReadRecentFiles();
void WriteRecentFiles(const QStringList& files);

}  // namespace kestrel::ui
