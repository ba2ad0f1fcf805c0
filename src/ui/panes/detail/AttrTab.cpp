/*
 * Lays out the attribute-definition page as three labelled lists (node, message and signal
 * attribute definitions) side by side, with a 4-pixel gap between neighbours that serves as a
 * splitter bar. Column widths are fractions in m_fCol: Relayout turns them into pixel edges,
 * SplitBars reports the bars from those edges, and DropBar turns a dropped bar back into fractions
 * and lays out again.
 */
#include "ui/panes/detail/AttrTab.h"

#include <QLabel>
#include <QTreeWidget>

#include "ui/panes/detail/AttrDefDlg.h"
#include "ui/panes/detail/AttrLists.h"

namespace kestrel::ui {

CATTRTab::CATTRTab(QWidget* parent) : CSplitterPage(parent) {
    setObjectName(QStringLiteral("ATTRTab"));
    const char* labels[3] = {"Node Attributes:", "MSG Attributes:", "SIG Attributes:"};
    const char* names[3] = {"NodeDefinitions", "MessageDefinitions", "SignalDefinitions"};
    const kestrel::EAttrObject objects[3] = {kestrel::kAttrNode, kestrel::kAttrMessage,
                                             kestrel::kAttrSignal};
    for (int i = 0; i < 3; ++i) {
        m_pLabels[i] = new QLabel(QString::fromLatin1(labels[i]), this);
        m_pLists[i] = MakeReportList(this, AttrDefinitionColumns());
        m_pLists[i]->setObjectName(QString::fromLatin1(names[i]));
        m_pActions[i] = new CAttrDefinitionActions(m_pLists[i], objects[i]);
    }
}

void CATTRTab::FillDefinitionLists(const kestrel::CDBCFileOperate& db) {
    FillDefinitionList(m_pLists[0], db.m_vecNodeAttrDefs);
    FillDefinitionList(m_pLists[1], db.m_vecMessageAttrDefs);
    FillDefinitionList(m_pLists[2], db.m_vecSignalAttrDefs);
}

void CATTRTab::ClearTab() {
    for (QTreeWidget* list : m_pLists) {
        list->clear();
    }
    m_fCol[0] = 0.3f;
    m_fCol[1] = 0.3f;
    m_fCol[2] = 0.4f;
    ResetSplitter();
    Relayout();
}

void CATTRTab::Relayout() {
    // Sizes of 10 pixels or less are skipped, so a page that has no real size yet keeps its old
    // geometry.
    if (width() > 10 && height() > 10) {
        LayoutColumns(m_fCol[0], m_fCol[1], m_fCol[2], width() - 2, height() - 1);
    }
}

void CATTRTab::LayoutColumns(float a, float b, float c, int w, int h) {
    m_nWidth = w;
    m_nHeight = h;
    // Eight pixels go to the two 4-pixel bars and the rest is shared by fraction: with w = 408, e
    // = 400 and shares 0.3, 0.3, 0.4, the columns run 1–120, 124–244 and 248–408.
    const float e = static_cast<float>(w - 8);
    const float share[3] = {a, b, c};
    int left = 1;
    for (int i = 0; i < 3; ++i) {
        const int right = i == 0 ? static_cast<int>(e * a) : left + static_cast<int>(e * share[i]);
        m_nLeft[i] = left;
        m_nRight[i] = right;
        m_pLabels[i]->setGeometry(EdgeRect(left, 0, right, 20));
        m_pLists[i]->setGeometry(EdgeRect(left, 20, right, h));
        left = right + 4;
    }
}

std::vector<CSplitBar> CATTRTab::SplitBars() const {
    std::vector<CSplitBar> bars(2);
    for (int i = 0; i < 2; ++i) {
        bars[static_cast<size_t>(i)].m_rect = EdgeRect(m_nRight[i], 20, m_nRight[i] + 4, m_nHeight);
        // Each bar may move only as far as leaves its left and right neighbours about 100 pixels
        // wide.
        bars[static_cast<size_t>(i)].m_nLower = m_nLeft[i] + 100;
        bars[static_cast<size_t>(i)].m_nUpper = m_nRight[i + 1] - 100;
    }
    return bars;
}

bool CATTRTab::DropBar(int bar, int pos) {
    const float e = static_cast<float>(m_nWidth - 8);
    if (e <= 0 || bar < 0 || bar > 1) {
        return false;
    }
    float col[3] = {m_fCol[0], m_fCol[1], m_fCol[2]};
    const int edge = pos - 2;  // the bar's near edge lands here
    if (bar == 0) {
        // The + 0.5 makes LayoutColumns' truncation land on edge: e = 400 and edge 150 give
        // 0.37625, and int(400 × 0.37625) = 150. The middle column keeps its right edge, so it
        // gives up or takes what the first column gained or lost.
        col[0] = (static_cast<float>(edge) + 0.5f) / e;
        col[1] = (static_cast<float>(m_nRight[1] - (edge + 4)) + 0.5f) / e;
    } else {
        col[1] = (static_cast<float>(edge - m_nLeft[1]) + 0.5f) / e;
    }
    col[2] = 1.f - col[0] - col[1];
    for (float value : col) {
        // Written as !(value > 0.01f) so that a NaN is refused along with any column under 1 % of
        // the width; a refused drop leaves the layout as it was.
        if (!(value > 0.01f)) {
            return false;
        }
    }
    std::copy(col, col + 3, m_fCol);
    Relayout();
    return true;
}

}  // namespace kestrel::ui
