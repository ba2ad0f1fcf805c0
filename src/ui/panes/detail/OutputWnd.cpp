/*
 * Holds the four detail pages above a tab strip and links them to the bound document.
 * OnSelectionChanged, OnKeysChanged and OnDatabaseChanged take the document's notices, drop those
 * for any other document and pass the rest on to the pages. Page signals flow back: picks become
 * document selections, and comment, attribute-value, value-table and definition edits become
 * commands pushed to the document. Rebinding runs ClearPages, dropping every page's pointers,
 * before BindDatabase fills the pages from the new database. Structure changes wrap the message
 * and signal pages in BeginRebuild and EndRebuild.
 */
#include "ui/panes/detail/OutputWnd.h"

#include <QDialog>
#include <QHeaderView>
#include <QTreeWidget>

#include "ui/document/AttrEdits.h"
#include "ui/document/DocumentPane.h"
#include "ui/document/ElementEdits.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/panes/detail/AttrDefDlg.h"
#include "ui/panes/detail/AttrTab.h"
#include "ui/panes/detail/EditTarget.h"
#include "ui/panes/detail/GridDrag.h"
#include "ui/panes/detail/MsgTab.h"
#include "ui/panes/detail/PaneText.h"
#include "ui/panes/detail/PrjTab.h"
#include "ui/panes/detail/SheetsWnd.h"
#include "ui/panes/detail/SigTab.h"
#include "ui/panes/detail/SplitterPage.h"
#include "ui/platform/CoreText.h"
#include "ui/platform/MessageBox.h"

namespace kestrel::ui {

COutputWnd::COutputWnd(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("OutputWnd"));
    m_pStrip = new CSheetsWnd(this);
    // The strip is given its owner, this window.
    m_pStrip->m_pOwner = this;
    m_pPrjTab = new CPrjTAB(this);
    m_pMsgTab = new CMSGTab(this);
    m_pSigTab = new CSIGTab(this);
    m_pAttrTab = new CATTRTab(this);
    // A pick in either list is handed to the document as its selection.
    connect(m_pMsgTab, &CMSGTab::MessagePicked, this, &COutputWnd::Announce);
    connect(m_pSigTab, &CSIGTab::SignalPicked, this, &COutputWnd::Announce);
    connect(m_pMsgTab, &CMSGTab::SignalDoubleClicked, this, &COutputWnd::OnSignalDoubleClicked);
    // Signals are drawn, moved and resized on the message page's layout grid.
    new CGridDrag(m_pMsgTab->Grid(), [this] { return m_pDocument; });
    connect(m_pPrjTab, &CPrjTAB::ValueTablesEdited, this,
            [](const CEditTarget& target, const std::vector<kestrel::CValueTableRecord>& tables) {
                // Value-table edits are pushed whenever the target has a document, without the
                // Reach check that the other edits go through.
                if (CKestrel2Doc* doc = target.m_pDoc) {
                    doc->PushEdit(std::make_unique<CValueTablesCommand>(doc, tables));
                }
            });
    connect(m_pSigTab, &CSIGTab::ValueDescsEdited, this,
            [this](const CEditTarget& target, const std::vector<kestrel::CValueDesc>& pairs) {
                if (Reach(target)) {
                    target.m_pDoc->PushEdit(
                        std::make_unique<CValueDescsCommand>(target.m_pDoc, target.m_nKey, pairs));
                }
            });
    // Only the project, message and signal pages send comment and attribute-value edits; the
    // attribute page is not among them.
    for (CSplitterPage* page : EditPages()) {
        connect(page, &CSplitterPage::CommentEdited, this, &COutputWnd::OnCommentEdited);
        connect(page, &CSplitterPage::AttrValueTyped, this, &COutputWnd::OnAttrValueTyped);
        connect(page, &CSplitterPage::AttrResetRequested, this, &COutputWnd::OnAttrReset);
    }
    // The project page's definition list plus the attribute page's three all share the same edit
    // and delete handlers.
    std::vector<CAttrDefinitionActions*> definitionLists = {m_pPrjTab->DefinitionActions()};
    for (int i = 0; i < 3; ++i) {
        definitionLists.push_back(m_pAttrTab->Actions(i));
    }
    for (CAttrDefinitionActions* actions : definitionLists) {
        connect(actions, &CAttrDefinitionActions::EditRequested, this, &COutputWnd::EditDefinition);
        connect(actions, &CAttrDefinitionActions::DeleteRequested, this,
                &COutputWnd::DeleteDefinition);
    }
    // Pages get their size before the first one is shown.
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
    // Every other page is hidden first; an unknown page number hides all four and leaves the strip
    // as it is.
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

QSize COutputWnd::sizeHint() const {
    const QTreeWidget* list = m_pPrjTab->AttributeList();
    // Six list rows of font height plus 6 each, the header, the frame and 4 pixels make one list;
    // the width is a fixed 800.
    const int row = list->fontMetrics().height() + 6;
    const int header = list->header()->sizeHint().height();
    const int listHeight = header + 6 * row + 2 * list->frameWidth() + 4;
    // The project page puts its lists above each other, 94 pixels of labels
    // and gaps between and around them.
    return QSize(800, 2 * listHeight + 94 + kStripHeight);
}

void COutputWnd::AdjustLayout() {
    const int w = width();
    const int h = height();
    for (int i = 0; i < 4; ++i) {
        // Each page gets the full width and the height above the strip, even when hidden.
        Page(i)->setGeometry(0, 0, w, std::max(0, h - kStripHeight));
        // A hidden page gets its resize event only when shown; its bars must
        // be right before that.
        static_cast<CSplitterPage*>(Page(i))->Relayout();
    }
    // The strip starts one pixel higher and is one pixel taller, overlapping the pages' bottom
    // row.
    m_pStrip->setGeometry(0, std::max(0, h - kStripHeight - 1), w, kStripHeight + 1);
}

void COutputWnd::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    AdjustLayout();
    // Re-showing the strip's current tab keeps page and tab in step after every resize.
    ShowPage(m_pStrip->CurrentTab());
}

// ---------------------------------------------------------------- binding

void COutputWnd::ClearPages() {
    // What is being typed is stored for the document it was typed for.
    m_pPrjTab->ClearTab();
    m_pMsgTab->ClearTab();
    m_pSigTab->ClearTab();
    m_pAttrTab->ClearTab();
    // Documents are taken from the pages only after each page has been cleared.
    for (CSplitterPage* page : EditPages()) {
        page->SetDocument(nullptr);
    }
    m_pDatabase = nullptr;
}

std::array<CSplitterPage*, 3> COutputWnd::EditPages() const {
    // The attribute page holds no element and so takes no document.
    return {m_pPrjTab, m_pMsgTab, m_pSigTab};
}

void COutputWnd::BindDatabase(CKestrel2Doc* doc) {
    m_pDocument = doc;
    // A null document leaves the pages cleared and without a document.
    m_pDatabase = doc != nullptr ? &doc->m_database : nullptr;
    if (m_pDatabase == nullptr) {
        return;
    }
    for (CSplitterPage* page : EditPages()) {
        // Pages get the document before they are filled.
        page->SetDocument(doc);
    }
    m_pPrjTab->SetShowing(true);
    m_pPrjTab->SetComment(CommentToBox(m_pDatabase->m_szNetworkComment));
    m_pPrjTab->FillProjectAttributes(m_pDatabase->m_vecNetworkAttrDefs);
    m_pPrjTab->ShowValueTables(m_pDatabase->m_vecValueTables);
    m_pMsgTab->FillMessageList(m_pDatabase);
    m_pSigTab->FillSignalList(m_pDatabase);
    m_pAttrTab->FillDefinitionLists(*m_pDatabase);
}

void COutputWnd::BindDocument(CKestrel2Doc* doc) {
    // The same document, still bound to its own database, needs nothing; any other case clears,
    // rebinds the notices and refills.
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
    // A reload of the bound document refills the pages but keeps the page that is showing.
    if (doc == m_pDocument) {
        ClearPages();
        BindDatabase(doc);
    }
}

// ---------------------------------------------------------------- selection

void COutputWnd::Announce(uint32_t key) {
    // Key 0 is never passed on; this window is given as the selection's origin.
    if (m_pDocument != nullptr && key != 0) {
        m_pDocument->SelectElement(key, this);
    }
}

bool COutputWnd::SelectSignalRow(uint32_t key) {
    return m_pSigTab->SelectSignalRow(key);
}

void COutputWnd::OnSignalDoubleClicked(uint32_t key) {
    // The signal page is shown even when the key has no row; focus and the announcement follow
    // only a found row.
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
    // The bus key has no page of its own here, so it is ignored.
    if (key == kestrel::kBusKey) {
        return;
    }
    const kestrel::CDBCElementBase* element = FindElement(*m_pDatabase, key);
    if (element == nullptr) {
        return;
    }
    // Node, message and signal keys each select on their page and bring it up; any other kind
    // changes nothing.
    switch (element->GetKind()) {
        case kestrel::kKindNode:
            m_pPrjTab->ShowNode(m_pDatabase, key);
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
    // Each page maps the keys it holds from old to new.
    m_pMsgTab->OnKeysChanged(oldToNew);
    m_pSigTab->OnKeysChanged(oldToNew);
    m_pPrjTab->FollowKeys(oldToNew);
}

void COutputWnd::RefreshAttributes() {
    // Needs a bound database; redraws everything that reads attribute definitions or value tables,
    // re-showing the shown message and signal in place.
    m_pPrjTab->AttributeList()->clear();
    m_pPrjTab->FillProjectAttributes(m_pDatabase->m_vecNetworkAttrDefs);
    m_pPrjTab->ShowNode(m_pDatabase, m_pPrjTab->ShownNodeKey());
    m_pPrjTab->ShowValueTables(m_pDatabase->m_vecValueTables);
    m_pAttrTab->FillDefinitionLists(*m_pDatabase);
    if (const kestrel::CMSGData* message = m_pMsgTab->ShownMessage()) {
        m_pMsgTab->ShowMessage(message);
    }
    if (const kestrel::CSIGData* signal = m_pSigTab->ShownSignal()) {
        // The signal is re-shown by key, looked up afresh.
        m_pSigTab->ShowSignal(signal->m_nKey);
    }
}

void COutputWnd::OnDatabaseChanged(CKestrel2Doc* doc, EDatabaseChange change, uint32_t key) {
    if (doc != m_pDocument || m_pDatabase == nullptr) {
        return;
    }
    switch (change) {
        case EDatabaseChange::kElementChanged:
            if (key == kestrel::kBusKey) {
                // The network's fields, or records of the whole database
                // (attribute definitions, value tables).
                m_pPrjTab->SetComment(CommentToBox(m_pDatabase->m_szNetworkComment));
                RefreshAttributes();
            } else {
                m_pMsgTab->OnElementChanged(key);
                m_pSigTab->OnElementChanged(key);
                if (key == m_pPrjTab->ShownNodeKey()) {
                    m_pPrjTab->ShowNode(m_pDatabase, key);
                }
            }
            break;
        // m_bRebuilding marks a BeginRebuild pair left open for the structure change.
        case EDatabaseChange::kStructureAboutToChange:
            m_bRebuilding = true;
            m_pMsgTab->BeginRebuild();
            m_pSigTab->BeginRebuild();
            break;
        case EDatabaseChange::kStructureChanged:
            // A structure change with no warning first still gets BeginRebuild, so each EndRebuild
            // has its pair.
            if (!m_bRebuilding) {
                m_pMsgTab->BeginRebuild();
                m_pSigTab->BeginRebuild();
            }
            m_bRebuilding = false;
            m_pMsgTab->EndRebuild(m_pDatabase);
            m_pSigTab->EndRebuild(m_pDatabase);
            m_pAttrTab->FillDefinitionLists(*m_pDatabase);
            m_pPrjTab->ShowNode(m_pDatabase, m_pPrjTab->ShownNodeKey());
            // A nonzero key is selected once the pages are refilled.
            if (key != 0) {
                OnSelectionChanged(doc, key);
            }
            break;
    }
}

bool COutputWnd::Reach(const CEditTarget& target) {
    // A target whose key is 0 and that no longer resolves is dropped without a message.
    if (target.Resolve() != nullptr) {
        return true;
    }
    if (target.m_nKey != 0) {
        ShowMessageBox(window(), TargetGoneText(), {}, EBoxIcon::kWarning);
    }
    return false;
}

namespace {

// Where the caret goes in a refused comment: at the first character the
// file cannot hold, else at the first double quote, else at the end.
int RefusedAt(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is tested as one character; the loop's own increment plus length - 1
        // steps past both halves.
        const qsizetype length = text.at(i).isHighSurrogate() ? 2 : 1;
        if (!CodePageRefusal(text.mid(i, length)).isEmpty()) {
            return static_cast<int>(i);
        }
        i += length - 1;
    }
    const qsizetype quote = text.indexOf(QLatin1Char('"'));
    return static_cast<int>(quote >= 0 ? quote : text.size());
}

}  // namespace

void COutputWnd::OnCommentEdited(const CEditTarget& target, const QString& text) {
    if (!Reach(target)) {
        return;
    }
    CKestrel2Doc* doc = target.m_pDoc;
    auto* page = qobject_cast<CSplitterPage*>(sender());
    // A refused comment (the box says why) stays in the box to be mended.
    if (const QString unstorable = CodePageRefusal(text); !unstorable.isEmpty()) {
        ShowMessageBox(window(), unstorable);
        if (page != nullptr) page->KeepRefusedComment(target, text, RefusedAt(text));
        return;
    }
    auto command = std::make_unique<CCommentCommand>(doc, target.m_nKey, CommentFromBox(text));
    // Read before the command is moved into the document; the command is pushed either way, and
    // only a change that Check objects to keeps the text in the box.
    const bool refused = !command->IsNoOp() && !command->Check().isEmpty();
    doc->PushEdit(std::move(command));
    if (refused && page != nullptr) {
        page->KeepRefusedComment(target, text, RefusedAt(text));
    }
}

void COutputWnd::OnAttrValueTyped(const CEditTarget& target, const QString& name, int record,
                                  const QString& text) {
    if (!Reach(target)) {
        return;
    }
    // Unlike a comment, a refused value is dropped after the warning rather than kept.
    if (const QString why = CodePageRefusal(text); !why.isEmpty()) {
        ShowMessageBox(this, why, {}, EBoxIcon::kWarning);
        return;
    }
    target.m_pDoc->PushEdit(
        CAttrValueCommand::Set(target.m_pDoc, target.m_nKey, ToCore(name), record, ToCore(text)));
}

void COutputWnd::OnAttrReset(const CEditTarget& target, const QString& name) {
    if (Reach(target)) {
        target.m_pDoc->PushEdit(
            CAttrValueCommand::Reset(target.m_pDoc, target.m_nKey, ToCore(name)));
    }
}

bool COutputWnd::EditDefinition(kestrel::EAttrObject object, int index) {
    if (m_pDocument == nullptr) {
        return false;
    }
    const kestrel::CDBCFileOperate& db = m_pDocument->m_database;
    const std::vector<kestrel::CAttrRecord>& list = kestrel::AttrDefinitions(db, object);
    kestrel::CAttrDefInput input;
    // An index in range edits that definition; any other index becomes -1, a new integer
    // definition with 0 as minimum, maximum and default.
    if (index >= 0 && static_cast<size_t>(index) < list.size()) {
        const kestrel::CAttrRecord& def = list[static_cast<size_t>(index)];
        // Value types outside kAttrString..kAttrHex are refused before the dialog opens.
        if (def.m_nValueType < kestrel::kAttrString || def.m_nValueType > kestrel::kAttrHex) {
            ShowMessageBox(this,
                           FromCore("The attribute " + def.m_szName +
                                    " has a value type that cannot be edited."),
                           {}, EBoxIcon::kWarning);
            return false;
        }
        input = kestrel::AttrDefInputOf(def);
    } else {
        index = -1;
        input.m_nValueType = kestrel::kAttrInt;
        input.m_szMin = "0";
        input.m_szMax = "0";
        input.m_szDefault = "0";
    }
    CAttrDefDlg dialog(this);
    dialog.Load(db, object, index, input);
    // A change that a value no longer fits is refused while the dialog is
    // open, so that the rest of what was typed in it stays.
    dialog.SetCheck([this, object, index](const kestrel::CAttrRecord& def) {
        return CAttrDefinitionCommand(m_pDocument, object, index, &def).Check();
    });
    if (RunAttrDialog(dialog) != QDialog::Accepted) {
        return false;
    }
    return m_pDocument->PushEdit(
        std::make_unique<CAttrDefinitionCommand>(m_pDocument, object, index, &dialog.Definition()));
}

bool COutputWnd::DeleteDefinition(kestrel::EAttrObject object, int index) {
    if (m_pDocument == nullptr) {
        return false;
    }
    const kestrel::CDBCFileOperate& db = m_pDocument->m_database;
    const std::vector<kestrel::CAttrRecord>& list = kestrel::AttrDefinitions(db, object);
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        return false;
    }
    // Confirmation is asked only when values exist; a definition without any is deleted at once.
    const size_t values = kestrel::CountAttrValues(db, object, static_cast<size_t>(index));
    if (values > 0) {
        const QString question =
            QStringLiteral(
                "The attribute %1 has %2 value(s). Delete the definition and every "
                "value of it?")
                .arg(FromCore(list[static_cast<size_t>(index)].m_szName))
                .arg(values);
        if (ShowMessageBox(this, question, {}, EBoxIcon::kQuestion, EBoxButtons::kYesNo) !=
            EBoxResult::kYes) {
            return false;
        }
    }
    // A null definition tells the command to delete the one at index.
    return m_pDocument->PushEdit(
        std::make_unique<CAttrDefinitionCommand>(m_pDocument, object, index, nullptr));
}

}  // namespace kestrel::ui
