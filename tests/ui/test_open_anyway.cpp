// Opening a refused file anyway: the refusal box offers "Open Anyway", the
// tolerant open's warnings share one box, and a View menu setting opens every
// file tolerantly without asking. Long frames open without harm to the panes.

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QImage>
#include <QMenu>

#include "UiTestSupport.h"
#include "core/writer/DbcWriter.h"
#include "ui/app/MainFrame.h"
#include "ui/diagram/DiagramExport.h"
#include "ui/document/ElementEdits.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/platform/Settings.h"

namespace kestrel::ui::test {
namespace {

const QString kReadError = QStringLiteral(
    "Read DBC File Error.Please Send to Author kestrel-support@example.org to get support");

class OpenAnywayTest : public AppTest {
  protected:
    QString Fixture() const { return DataFile(QStringLiteral("tolerant.dbc")); }
    QStringList ExpectedWarnings() const {
        return {QStringLiteral("line 7: transmitter \"EON\" of message M is not in the node list; "
                               "node EON added"),
                QStringLiteral("line 15: no message has the identifier 7 (comment); kept as "
                               "text and written back as it is")};
    }
    QAction* OpenAnywayAction() const {
        return Frame()->findChild<QAction*>(QStringLiteral("OpenAnywayAction"));
    }
};

TEST_F(OpenAnywayTest, RefusalBoxOffersOpenAnyway) {
    Start();
    // OK keeps the refusal as it was.
    EXPECT_EQ(m_pApp->OpenDocumentFile(Fixture()), nullptr);
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes.m_boxes[0].m_strText, kReadError);
    EXPECT_EQ(m_boxes.m_boxes[0].m_buttons, EBoxButtons::kOkOpenAnyway);
    EXPECT_TRUE(m_boxes.m_boxes[0].m_strDetails.contains(
        QStringLiteral("line 7: transmitter \"EON\" of message M is not in the node list")));
    // The reason is in view under the text, without opening the details.
    EXPECT_EQ(m_boxes.m_boxes[0].m_strNote,
              QStringLiteral("line 7: transmitter \"EON\" of message M is not in the node list"));

    // "Open Anyway" opens it tolerantly; its warnings come in one box.
    m_boxes.m_boxes.clear();
    m_boxes.m_openAnywayAnswer = EBoxResult::kOpenAnyway;
    CKestrel2Doc* doc = m_pApp->OpenDocumentFile(Fixture());
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(m_boxes.m_boxes.size(), 2u);
    EXPECT_EQ(m_boxes.m_boxes[0].m_strText, kReadError);
    EXPECT_EQ(m_boxes.m_boxes[1].m_buttons, EBoxButtons::kOk);
    EXPECT_EQ(m_boxes.m_boxes[1].m_strText, ExpectedWarnings().join(QLatin1Char('\n')));
    EXPECT_EQ(doc->m_database.m_vecKeptStatements.size(), 1u);
    // The panes draw the long frame without harm.
    Shot(Frame(), QStringLiteral("open-anyway"));
}

// kestrel --tolerant FILE: the file opens without the refusal box, and the
// View menu's setting is left as it was.
TEST_F(OpenAnywayTest, CommandLineTolerantOpensWithoutAsking) {
    CAppOptions options;
    options.m_bOpenTolerant = true;
    Start({QStringLiteral("--"), Fixture()}, options);
    ASSERT_EQ(m_pApp->Documents().size(), 1u);
    EXPECT_EQ(m_pApp->Documents().front()->m_database.m_vecKeptStatements.size(), 1u);
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);  // no refusal, only the warnings
    EXPECT_EQ(m_boxes.m_boxes[0].m_strText, ExpectedWarnings().join(QLatin1Char('\n')));
    ASSERT_NE(OpenAnywayAction(), nullptr);
    EXPECT_FALSE(OpenAnywayAction()->isChecked());
    EXPECT_EQ(GetProfileInt(QString::fromLatin1(kKeyOpenAnyway), 0), 0);
}

TEST_F(OpenAnywayTest, ViewMenuSettingOpensEveryFileTolerantly) {
    Start();
    QAction* setting = OpenAnywayAction();
    ASSERT_NE(setting, nullptr);
    EXPECT_TRUE(setting->isCheckable());
    EXPECT_FALSE(setting->isChecked());
    setting->setChecked(true);
    EXPECT_EQ(GetProfileInt(QString::fromLatin1(kKeyOpenAnyway), 0), 1);

    ASSERT_NE(m_pApp->OpenDocumentFile(Fixture()), nullptr);
    ASSERT_EQ(m_boxes.m_boxes.size(), 1u);  // no refusal, only the warnings
    EXPECT_EQ(m_boxes.m_boxes[0].m_strText, ExpectedWarnings().join(QLatin1Char('\n')));

    // Kept between runs.
    Stop();
    Start();
    ASSERT_NE(OpenAnywayAction(), nullptr);
    EXPECT_TRUE(OpenAnywayAction()->isChecked());
    OpenAnywayAction()->setChecked(false);
    EXPECT_EQ(GetProfileInt(QString::fromLatin1(kKeyOpenAnyway), 1), 0);
}

// An added node joins the node list once the user edits it; undo makes it an
// added one again.
TEST_F(OpenAnywayTest, EditingAnAddedNodePutsItInTheNodeList) {
    WriteProfileInt(QString::fromLatin1(kKeyOpenAnyway), 1);
    Start();
    CKestrel2Doc* doc = m_pApp->OpenDocumentFile(Fixture());
    ASSERT_NE(doc, nullptr);
    kestrel::CNODEData* eon = doc->m_database.FindNode("EON");
    ASSERT_NE(eon, nullptr);
    EXPECT_TRUE(eon->m_bAddedByReader);
    ASSERT_TRUE(doc->PushEdit(std::make_unique<CRenameNodeCommand>(doc, eon->m_nKey, "Eon")));
    EXPECT_FALSE(eon->m_bAddedByReader);
    std::string text;
    kestrel::BuildDbcText(doc->m_database, text);
    EXPECT_NE(text.find("BU_: A Eon Vector__XXX \r\n"), std::string::npos);
    doc->UndoStack()->undo();
    EXPECT_TRUE(eon->m_bAddedByReader);
    EXPECT_EQ(eon->m_szName, "EON");
}

TEST_F(OpenAnywayTest, ExportDiagramTolerantly) {
    const QString out = ScratchDir() + QStringLiteral("/tolerant.png");
    QString error;
    EXPECT_EQ(ExportDiagram(Fixture(), out, &error), kExportFailed);
    EXPECT_EQ(ExportDiagram(Fixture(), out, &error, true), kExportDone) << error.toStdString();
    EXPECT_FALSE(QImage(out).isNull());
}

}  // namespace
}  // namespace kestrel::ui::test
