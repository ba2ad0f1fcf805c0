#pragma once
// Shared by the node tree and detail pane tests: the application started on a
// fixture, the two panes, and a few helpers to click and read them.

#include <QAbstractItemModelTester>
#include <QDockWidget>
#include <QTest>
#include <memory>
#include <vector>

#include "UiTestSupport.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/panes/detail/MsgTab.h"
#include "ui/panes/detail/OutputWnd.h"
#include "ui/panes/detail/SigTab.h"
#include "ui/panes/tree/NodeListView.h"

namespace kestrel::ui::test {

class PaneTest : public AppTest {
  protected:
    // Starts the program on the files and gives the panes a usable size.
    void Open(const QStringList& files) {
        Start(files);
        Frame()->resize(1400, 900);
        Frame()->show();
        Frame()->PaneDock(CMainFrame::kDetailPane)->show();
        Frame()->PaneDock(CMainFrame::kNodeTreePane)->show();
        QCoreApplication::processEvents();
        Tree()->resize(260, 600);
        Detail()->resize(1200, 300);
        QCoreApplication::processEvents();
        // The tree and the two lists keep Qt's model rules through every step
        // of the test.
        for (QAbstractItemModel* model : std::initializer_list<QAbstractItemModel*>{
                 Tree()->Model(), Detail()->MessagePage()->MessageModel(),
                 Detail()->SignalPage()->SignalModel()}) {
            m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal));
        }
    }
    void TearDown() override {
        m_testers.clear();
        AppTest::TearDown();
    }
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
    CNodeListView* Tree() const {
        return dynamic_cast<CNodeListView*>(Frame()->PaneDock(CMainFrame::kNodeTreePane)->widget());
    }
    COutputWnd* Detail() const {
        return dynamic_cast<COutputWnd*>(Frame()->PaneDock(CMainFrame::kDetailPane)->widget());
    }
    CKestrel2Doc* Doc(size_t i = 0) const { return m_pApp->Documents().at(i); }
    kestrel::CDBCFileOperate& Db(size_t i = 0) const { return Doc(i)->m_database; }
    kestrel::CMSGData* Message(const char* name) const {
        for (const auto& node : Db().m_arrNodes) {
            for (const auto& message : node->m_arrMessages) {
                if (message->m_szName == name) {
                    return message.get();
                }
            }
        }
        return nullptr;
    }
    kestrel::CSIGData* Signal(const char* message, const char* name) const {
        kestrel::CMSGData* m = Message(message);
        return m ? m->FindSignal(name) : nullptr;
    }
    // Left click on the label of the tree item of key.
    void ClickTreeItem(uint32_t key) {
        CViewTree* tree = Tree()->Tree();
        const QModelIndex index = Tree()->FindItemByKey(key);
        ASSERT_TRUE(index.isValid());
        tree->scrollTo(index);
        const QRect rect = tree->visualRect(index);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          QPoint(rect.left() + 24, rect.center().y()));
    }
};

}  // namespace kestrel::ui::test
