/*
 * Opens a fresh native user-scope QSettings handle on each call, under fixed organisation and
 * application names, and drops it on return. Reads fall back to the given default, and the
 * recent-file list is kept as File1 to File4 inside one group.
 */
#include "ui/platform/Settings.h"

namespace kestrel::ui {

std::unique_ptr<QSettings> OpenSettings() {
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QString::fromLatin1(kSettingsOrganization),
                                       QString::fromLatin1(kSettingsApplication));
}

int GetProfileInt(const QString& key, int defaultValue) {
    bool ok = false;
    // A stored value that is not a number (toInt fails) yields the default, not 0.
    const int value = OpenSettings()->value(key, defaultValue).toInt(&ok);
    return ok ? value : defaultValue;
}

void WriteProfileInt(const QString& key, int value) {
    OpenSettings()->setValue(key, value);
}

QString GetProfileString(const QString& key, const QString& defaultValue) {
    return OpenSettings()->value(key, defaultValue).toString();
}

void WriteProfileString(const QString& key, const QString& value) {
    OpenSettings()->setValue(key, value);
}

QStringList ReadRecentFiles() {
    auto settings = OpenSettings();
    settings->beginGroup(QString::fromLatin1(kKeyRecentFiles));
    QStringList files;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString file = settings->value(QStringLiteral("File%1").arg(i)).toString();
        // Empty and repeated entries are skipped, so the list can hold fewer than kRecentFileCount
        // names, with File1 first.
        if (!file.isEmpty() && !files.contains(file)) {
            files.append(file);
        }
    }
    return files;
}

void WriteRecentFiles(const QStringList& files) {
    auto settings = OpenSettings();
    settings->beginGroup(QString::fromLatin1(kKeyRecentFiles));
    // An empty key inside a group removes the whole group, so going from four files to two leaves
    // no stale File3 or File4.
    settings->remove(QString());
    for (int i = 0; i < files.size() && i < kRecentFileCount; ++i) {
        settings->setValue(QStringLiteral("File%1").arg(i + 1), files.at(i));
    }
}

}  // namespace kestrel::ui
