#include "panes/detail/OutputWnd.h"

#include "document/DocumentPane.h"
#include "document/ElementEdits.h"
#include "document/Kestrel2Doc.h"
#include "panes/detail/AttrTab.h"
#include "panes/detail/MsgTab.h"
#include "panes/detail/PaneText.h"
#include "panes/detail/PrjTab.h"
#include "panes/detail/SheetsWnd.h"
#include "panes/detail/SigTab.h"
#include "panes/detail/SplitterPage.h"

namespace kestrel::ui {

COutputWnd::COutputWnd(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OutputWnd"));
    m_pStrip = new CSheetsWnd(this);
    m_pStrip->m_pOwner = this;
    m_pPrjTab = new CPrjTAB(this);
    m_pMsgTab = new CMSGTab(this);
    m_pSigTab = new CSIGTab(this);
    m_pAttrTab = new CATTRTab(this);
    connect(m_pMsgTab, &CMSGTab::MessagePicked, this, &COutputWnd::Announce);
    connect(m_pSigTab, &CSIGTab::SignalPicked, this, &COutputWnd::Announce);
    connect(m_pMsgTab, &CMSGTab::SignalDoubleClicked, this, &COutputWnd::OnSignalDoubleClicked);
    for (CSplitterPage* page :
         {static_cast<CSplitterPage*>(m_pPrjTab), static_cast<CSplitterPage*>(m_pMsgTab),
          static_cast<CSplitterPage*>(m_pSigTab)}) {
        connect(page, &CSplitterPage::CommentEdited, this, &COutputWnd::OnCommentEdited);
    }
    AdjustLayout();
    ShowPage(0);
}

COutputWnd::~COutputWnd() = default;

QWidget* COutputWnd::Page(int page) const {
    switch (page) {
        case kProjectPage:
            return m_pPrjTab;
        case kMessagePage:
            return m_pMsgTab;
        case kSignalPage:
            return m_pSigTab;
        case kAttributePage:
            return m_pAttrTab;
        default:
            return nullptr;
    }
}

int COutputWnd::CurrentPage() const {
    return m_pStrip->CurrentTab();
}

void COutputWnd::ShowPage(int page) {
    for (int i = 0; i < 4; ++i) {
        if (i != page) {
            Page(i)->hide();
        }
    }
    if (QWidget* shown = Page(page)) {
        shown->show();
        if (m_pStrip->CurrentTab() != page) {
            m_pStrip->SetCurrentTab(page);
        }
    }
}

void COutputWnd::AdjustLayout() {
    const int w = width();
    const int h = height();
    for (int i = 0; i < 4; ++i) {
        Page(i)->setGeometry(0, 0, w, std::max(0, h - kStripHeight));
        // A hidden page gets its resize event only when shown; its bars must
        // be right before that.
        static_cast<CSplitterPage*>(Page(i))->Relayout();
    }
    m_pStrip->setGeometry(0, std::max(0, h - kStripHeight - 1), w, kStripHeight + 1);
}

void COutputWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AdjustLayout();
    ShowPage(m_pStrip->CurrentTab());
}

// ---------------------------------------------------------------- binding

void COutputWnd::ClearPages() {
    m_pPrjTab->ClearTab();
    m_pMsgTab->ClearTab();
    m_pSigTab->ClearTab();
    m_pAttrTab->ClearTab();
    m_pPrjTab->SetShowing(false);
    m_pDatabase = nullptr;
}

void COutputWnd::BindDatabase(CKestrel2Doc* doc) {
    m_pDocument = doc;
    m_pDatabase = doc != nullptr ? &doc->m_database : nullptr;
    if (m_pDatabase == nullptr) {
        return;
    }
    m_pPrjTab->SetComment(CommentToBox(m_pDatabase->m_szNetworkComment));
    m_pPrjTab->SetShowing(true);
    m_pPrjTab->FillProjectAttributes(m_pDatabase->m_vecNetworkAttrDefs);
    m_pMsgTab->FillMessageList(m_pDatabase);
    m_pSigTab->FillSignalList(m_pDatabase);
    m_pAttrTab->FillDefinitionLists(*m_pDatabase);
}

void COutputWnd::BindDocument(CKestrel2Doc* doc) {
    if (doc == m_pDocument && (doc == nullptr || m_pDatabase == &doc->m_database)) {
        return;
    }
    ClearPages();
    m_pDocument = doc;
    m_binding.Bind(doc, this, this);
    if (doc == nullptr) {
        return;
    }
    BindDatabase(doc);
    // A document coming to the front shows its project page.
    ShowPage(kProjectPage);
}

void COutputWnd::OnDocumentLoaded(CKestrel2Doc* doc) {
    if (doc == m_pDocument) {
        ClearPages();
        BindDatabase(doc);
    }
}

// ---------------------------------------------------------------- selection

void COutputWnd::Announce(uint32_t key) {
    if (m_pDocument != nullptr && key != 0) {
        m_pDocument->SelectElement(key, this);
    }
}

bool COutputWnd::SelectSignalRow(uint32_t key) {
    return m_pSigTab->SelectSignalRow(key);
}

void COutputWnd::OnSignalDoubleClicked(uint32_t key) {
    ShowPage(kSignalPage);
    if (m_pSigTab->SelectSignalRow(key)) {
        m_pSigTab->SignalList()->setFocus(Qt::OtherFocusReason);
        Announce(key);
    }
}

void COutputWnd::OnSelectionChanged(CKestrel2Doc* doc, uint32_t key) {
    if (doc != m_pDocument || m_pDatabase == nullptr || key == 0) {
        return;
    }
    if (key == kestrel::kBusKey) {
        return;
    }
    const kestrel::CDBCElementBase* element = FindElement(*m_pDatabase, key);
    if (element == nullptr) {
        return;
    }
    switch (element->GetKind()) {
        case kestrel::kKindNode:
            ShowPage(kProjectPage);
            break;
        case kestrel::kKindMessage:
            m_pMsgTab->SelectMessage(key);
            ShowPage(kMessagePage);
            break;
        case kestrel::kKindSignal:
            m_pSigTab->SelectSignalRow(key);
            ShowPage(kSignalPage);
            break;
        default:
            break;
    }
}

// ---------------------------------------------------------------- edits

void COutputWnd::OnKeysChanged(CKestrel2Doc* doc, const kestrel::CKeyMap& oldToNew) {
    if (doc != m_pDocument) {
        return;
    }
    m_pMsgTab->OnKeysChanged(oldToNew);
    m_pSigTab->OnKeysChanged(oldToNew);
}

void COutputWnd::OnDatabaseChanged(CKestrel2Doc* doc, EDatabaseChange change, uint32_t key) {
    if (doc != m_pDocument || m_pDatabase == nullptr) {
        return;
    }
    switch (change) {
        case EDatabaseChange::kElementChanged:
            if (key == kestrel::kBusKey) {
                m_pPrjTab->ClearTab();
                m_pPrjTab->SetComment(CommentToBox(m_pDatabase->m_szNetworkComment));
                m_pPrjTab->FillProjectAttributes(m_pDatabase->m_vecNetworkAttrDefs);
            } else {
                m_pMsgTab->OnElementChanged(key);
                m_pSigTab->OnElementChanged(key);
            }
            break;
        case EDatabaseChange::kStructureAboutToChange:
            m_bRebuilding = true;
            m_pMsgTab->BeginRebuild();
            m_pSigTab->BeginRebuild();
            break;
        case EDatabaseChange::kStructureChanged:
            if (!m_bRebuilding) {
                m_pMsgTab->BeginRebuild();
                m_pSigTab->BeginRebuild();
            }
            m_bRebuilding = false;
            m_pMsgTab->EndRebuild(m_pDatabase);
            m_pSigTab->EndRebuild(m_pDatabase);
            m_pAttrTab->FillDefinitionLists(*m_pDatabase);
            if (key != 0) {
                OnSelectionChanged(doc, key);
            }
            break;
    }
}

void COutputWnd::OnCommentEdited(uint32_t key, const QString& text) {
    if (m_pDocument == nullptr) {
        return;
    }
    // A refused comment (the box says why) shows the stored one again.
    if (!m_pDocument->PushEdit(
            std::make_unique<CCommentCommand>(m_pDocument, key, CommentFromBox(text)))) {
        if (key == kestrel::kBusKey) {
            m_pPrjTab->SetComment(CommentToBox(m_pDatabase->m_szNetworkComment));
        } else {
            m_pMsgTab->OnElementChanged(key);
            m_pSigTab->OnElementChanged(key);
        }
    }
}

}  // namespace kestrel::ui
