// The pane test program: a QApplication on the offscreen platform (unless the
// environment names another), with settings in a temporary folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir root;
    if (!root.isValid()) {
        return 2;
    }
    const QString config = root.path() + QStringLiteral("/config");
    QDir().mkpath(config);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));

    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
