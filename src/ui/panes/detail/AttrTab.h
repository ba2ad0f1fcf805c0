#pragma once
// CATTRTab: the attribute-definition page. The node, message and signal
// attribute definitions in three lists side by side, two splitter bars
// between them.

#include "core/model/Database.h"
#include "ui/panes/detail/SplitterPage.h"

class QLabel;
class QTreeWidget;

namespace kestrel::ui {

class CAttrDefinitionActions;

class CATTRTab : public CSplitterPage {
    Q_OBJECT
  public:
    explicit CATTRTab(QWidget* parent = nullptr);

    void FillDefinitionLists(const kestrel::CDBCFileOperate& db);
    void ClearTab();

    void LayoutColumns(float a, float b, float c, int w, int h);
    void Relayout() override;
    std::vector<CSplitBar> SplitBars() const override;
    const float* Fractions() const { return m_fCol; }

    QTreeWidget* NodeList() const { return m_pLists[0]; }
    QTreeWidget* MessageList() const { return m_pLists[1]; }
    QTreeWidget* SignalList() const { return m_pLists[2]; }
    // Add, Edit and Delete of list 0 (nodes), 1 (messages) or 2 (signals).
    CAttrDefinitionActions* Actions(int list) const { return m_pActions[list]; }

  protected:
    bool DropBar(int bar, int pos) override;

  private:
    QLabel* m_pLabels[3] = {};
    QTreeWidget* m_pLists[3] = {};
    CAttrDefinitionActions* m_pActions[3] = {};
    float m_fCol[3] = {0.3f, 0.3f, 0.4f};
    int m_nLeft[3] = {};
    int m_nRight[3] = {};
    int m_nWidth = 0;
    int m_nHeight = 0;
};

}  // namespace kestrel::ui
