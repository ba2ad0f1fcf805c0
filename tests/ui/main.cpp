// The UI test program: a QApplication on the offscreen platform (unless the
// environment names another), with settings and desktop data in a temporary
// folder so that no test touches the user's own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

namespace kestrel::ui::test {
void SetTestRoot(const QString& root);
}

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir root;
    if (!root.isValid()) {
        return 2;
    }
    const QString config = root.path() + QStringLiteral("/config");
    const QString data = root.path() + QStringLiteral("/data");
    QDir().mkpath(config);
    QDir().mkpath(data);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    kestrel::ui::test::SetTestRoot(root.path());

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
