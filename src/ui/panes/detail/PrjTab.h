#pragma once
// CPrjTAB: the project page. The network attribute definitions with their
// defaults and values on the left, the network comment on the right, one
// splitter bar between them.

#include "model/Database.h"
#include "panes/detail/SplitterPage.h"

class QLabel;
class QPlainTextEdit;
class QTreeWidget;

namespace kestrel::ui {

class CPrjTAB : public CSplitterPage {
    Q_OBJECT
  public:
    explicit CPrjTAB(QWidget* parent = nullptr);

    // Appends one row per record.
    void FillProjectAttributes(const std::vector<kestrel::CAttrRecord>& records);
    void ClearTab();
    void SetComment(const QString& text);

    void Layout(int w, int h);
    void Relayout() override;
    std::vector<CSplitBar> SplitBars() const override;
    float ListShare() const { return m_fList; }

    QTreeWidget* AttributeList() const { return m_pList; }
    QPlainTextEdit* CommentEdit() const { return m_pComment; }
    // The network comment, while a database is shown.
    uint32_t CommentKey() const override { return m_bShowing ? kestrel::kBusKey : 0; }
    void SetShowing(bool showing) { m_bShowing = showing; }

  protected:
    bool DropBar(int bar, int pos) override;

  private:
    QLabel* m_pListLabel = nullptr;
    QLabel* m_pCommentLabel = nullptr;
    QTreeWidget* m_pList = nullptr;
    QPlainTextEdit* m_pComment = nullptr;
    bool m_bShowing = false;
    float m_fList = 0.5f;  // the list's share of the width
    int m_nListRight = 0;
    int m_nWidth = 0;
    int m_nHeight = 0;
};

}  // namespace kestrel::ui
