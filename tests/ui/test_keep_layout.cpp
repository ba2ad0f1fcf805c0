// "Keep File Layout on Save": a View menu setting, kept between runs and off
// by default; with it on, a save changes only the lines an edit touched, and
// undoing the edit gives the file's own bytes back.

#include <gtest/gtest.h>

#include <QAction>
#include <QFile>
#include <QMenu>

#include "UiTestSupport.h"
#include "core/writer/DbcWriter.h"
#include "core/writer/KeepLayout.h"
#include "ui/app/MainFrame.h"
#include "ui/document/ElementEdits.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/platform/Commands.h"
#include "ui/platform/Settings.h"

namespace kestrel::ui::test {
namespace {

QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

class KeepLayoutTest : public AppTest {
  protected:
    QAction* Setting() const {
        return Frame()->findChild<QAction*>(QStringLiteral("KeepLayoutAction"));
    }
    // A copy of good.dbc to save over.
    QString Copy() const {
        const QString path = ScratchDir() + QStringLiteral("/keep.dbc");
        QFile::remove(path);
        EXPECT_TRUE(QFile::copy(DataFile(QStringLiteral("good.dbc")), path));
        QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
};

TEST_F(KeepLayoutTest, SettingBesideOpenAnywayKeptBetweenRuns) {
    Start();
    QAction* setting = Setting();
    ASSERT_NE(setting, nullptr);
    EXPECT_EQ(setting->text(), QStringLiteral("Keep File &Layout on Save"));
    EXPECT_TRUE(setting->isCheckable());
    EXPECT_FALSE(setting->isChecked());
    const auto actions = setting->associatedObjects();
    ASSERT_FALSE(actions.isEmpty());
    auto* menu = qobject_cast<QMenu*>(actions.front());
    ASSERT_NE(menu, nullptr);
    const auto items = menu->actions();
    const auto at = items.indexOf(setting);
    ASSERT_GT(at, 0);
    EXPECT_EQ(items[at - 1]->objectName(), QStringLiteral("OpenAnywayAction"));
    setting->setChecked(true);
    Stop();
    Start();
    ASSERT_NE(Setting(), nullptr);
    EXPECT_TRUE(Setting()->isChecked());
}

TEST_F(KeepLayoutTest, SaveChangesOnlyTheEditedLineAndUndoGivesTheFileBack) {
    WriteProfileInt(QString::fromLatin1(kKeyKeepLayout), 1);
    Start();
    const QString path = Copy();
    const QByteArray original = ReadBytes(path);
    CKestrel2Doc* doc = m_pApp->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    kestrel::CMSGData* message = doc->m_database.FindMessageById(200);
    ASSERT_NE(message, nullptr);
    CMessageFields fields = CMessageFields::Of(*message);
    fields.m_szName = "BrakeState";
    ASSERT_TRUE(
        doc->PushEdit(std::make_unique<CMessageFieldsCommand>(doc, message->m_nKey, fields)));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    QByteArray expected = original;
    expected.replace("BO_ 200 BrakeData: 4 Brakes", "BO_ 200 BrakeState: 4 Brakes");
    EXPECT_EQ(ReadBytes(path), expected);

    // Undo after the save, save again: the file as it was.
    doc->UndoStack()->undo();
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_EQ(ReadBytes(path), original);

    // Save As to another file keeps the layout too.
    const QString other = ScratchDir() + QStringLiteral("/keep-as.dbc");
    ASSERT_TRUE(doc->OnSaveDocument(other));
    EXPECT_EQ(ReadBytes(other), original);
}

// A file the reader takes otherwise than it looks (a message identifier read
// only partly): the save is written anew, and the status bar says so; a save
// that keeps the layout says nothing.
TEST_F(KeepLayoutTest, ASaveWrittenAnewIsToldInTheStatusBar) {
    WriteProfileInt(QString::fromLatin1(kKeyKeepLayout), 1);
    WriteProfileInt(QString::fromLatin1(kKeyOpenAnyway), 1);
    Start();
    const QString path = ScratchDir() + QStringLiteral("/partly.dbc");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            "BU_: A B\n"
            "BO_ 2147\xda"
            "484000 Mux: 8 A\n"
            " SG_ Sel M : 0|8@1+ (1,0) [0|3] \"\" B\n");
    }
    CKestrel2Doc* doc = m_pApp->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    Frame()->SetMessageText(QString());
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_EQ(Frame()->MessageText(), IdleMessage());

    kestrel::CSIGData& signal =
        *doc->m_database.m_arrNodes.front()->m_arrMessages.front()->m_arrSignals.front();
    CSignalFields fields = CSignalFields::Of(signal);
    fields.m_factor = kestrel::CSigNumber::FromInt(3);
    ASSERT_TRUE(doc->PushEdit(std::make_unique<CSignalFieldsCommand>(doc, signal.m_nKey, fields)));
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_EQ(Frame()->MessageText(), QString::fromLatin1(kestrel::kLayoutNotKeptText));
    Shot(Frame(), QStringLiteral("keep-layout-written-anew"));
    std::string normal;
    kestrel::BuildDbcText(doc->m_database, normal);
    EXPECT_EQ(ReadBytes(path), QByteArray::fromStdString(normal));
}

TEST_F(KeepLayoutTest, SettingOffWritesAnew) {
    Start();
    const QString path = Copy();
    const QByteArray original = ReadBytes(path);
    CKestrel2Doc* doc = m_pApp->OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(doc->OnSaveDocument(path));
    EXPECT_NE(ReadBytes(path), original);
    EXPECT_TRUE(ReadBytes(path).startsWith("VERSION \"\" \r\n"));
}

}  // namespace
}  // namespace kestrel::ui::test
