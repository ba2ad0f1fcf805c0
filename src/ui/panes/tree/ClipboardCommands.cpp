/*
 * Implements cut, copy, paste and drag-and-drop of nodes, messages and signals in the node tree.
 * Copying turns an element into plain text plus an encoded clip under kElementMimeType; pasting
 * prefers that clip and falls back to the plain text after a code page check. Every paste ends in
 * PasteBytes, which runs PreparePaste, asks or tells the user about missing attribute definitions
 * and dropped nodes, and pushes the paste, after a delete in the case of a move, as one step.
 * ConnectClipboardCommands wires the three menu actions and installs CTreeDragFilter, which starts
 * drags on the tree's viewport and turns drops into DropElement calls.
 */
#include "ui/panes/tree/ClipboardCommands.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/document/ElementClip.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/document/PasteEdits.h"
#include "ui/document/StructureEdits.h"
#include "ui/panes/tree/NodeListView.h"
#include "ui/platform/Commands.h"
#include "ui/platform/CoreText.h"
#include "ui/platform/MessageBox.h"
#include "ui/platform/StatusText.h"

namespace kestrel::ui {

namespace {

using kestrel::CDBCElementBase;
using kestrel::CMSGData;
using kestrel::CNODEData;
using kestrel::CSIGData;

// A drag inside one document names the dragged element by its key here.
constexpr char kDragKeyMimeType[] = "application/x-kestrel-drag-key";

CDBCElementBase* ElementOf(CKestrel2Doc* doc, uint32_t key) {
    // A null document or key 0 gives null without touching the database.
    return doc != nullptr && key != 0 ? doc->m_database.FindByKey(key) : nullptr;
}

QString NameOf(const CDBCElementBase* element) {
    // element must not be null; kinds without a name here give an empty string.
    switch (element->GetKind()) {
        case kestrel::kKindNode:
            return FromCore(static_cast<const CNODEData*>(element)->m_szName);
        case kestrel::kKindMessage:
            return FromCore(static_cast<const CMSGData*>(element)->m_szName);
        case kestrel::kKindSignal:
            return FromCore(static_cast<const CSIGData*>(element)->m_szName);
        default:
            return {};
    }
}

// A node (not the pseudo-node, which stands for no node), message or signal.
bool IsCopyable(const CDBCElementBase* element) {
    // Null fails before any GetKind call; only kinds from kKindNode through kKindSignal go on to
    // the pseudo-node test.
    if (element == nullptr || element->GetKind() < kestrel::kKindNode ||
        element->GetKind() > kestrel::kKindSignal) {
        return false;
    }
    return element->GetKind() != kestrel::kKindNode ||
           !kestrel::IsPseudoNodeName(static_cast<const CNODEData*>(element)->m_szName);
}

// The first few of items joined by glue, and how many more there are.
QString FirstFew(const QStringList& items, const QString& glue) {
    constexpr int kShown = 5;
    // Seven items with glue ", " give "a, b, c, d, e, and 2 more"; with glue " " the tail reads "e
    // and 2 more".
    if (items.size() <= kShown) return items.join(glue);
    return items.mid(0, kShown).join(glue) +
           QStringLiteral("%1and %2 more").arg(glue).arg(items.size() - kShown);
}

// The sentence the status bar shows after a paste.
QString PastedText(const kestrel::CPreparedPaste& paste) {
    QStringList names;
    for (const CDBCElementBase* element : paste.Elements()) names << NameOf(element);
    // The lowercased kind text gets an s when more than one element was pasted, followed by at
    // most five names.
    QString text = QStringLiteral("Pasted %1 %2.")
                       .arg(KindText(paste.Kind()).toLower() +
                                (paste.Elements().size() > 1 ? QStringLiteral("s") : QString()),
                            FirstFew(names, QStringLiteral(", ")));
    QStringList renamed;
    for (const std::string& sentence : paste.Renamed()) renamed << FromCore(sentence);
    // Rename sentences are appended with a space between them, again at most five.
    if (!renamed.isEmpty()) text += QLatin1Char(' ') + FirstFew(renamed, QStringLiteral(" "));
    // The count of left-out statements is appended only when it is above zero.
    if (paste.LeftOutCount() > 0) {
        text += QStringLiteral(" %1 statements of the text named nothing pasted and were left out.")
                    .arg(paste.LeftOutCount());
    }
    return text;
}

QStringList DroppedNodes(const kestrel::CPreparedPaste& paste) {
    QStringList dropped;
    // Converts each dropped-node entry from the core's 8-bit text.
    for (const std::string& entry : paste.DroppedNodes()) dropped << FromCore(entry);
    return dropped;
}

QString DroppedText(const kestrel::CPreparedPaste& paste) {
    return QStringLiteral(
               "The target lacks these receiving or transmitting nodes; they are dropped "
               "(receivers to Vector__XXX): %1.")
        .arg(FirstFew(DroppedNodes(paste), QStringLiteral(", ")));
}

// Prepares and pushes a paste of text (8-bit) at atKey, after the commands
// before (the delete of a move), as one step named stepText.
bool PasteBytes(CKestrel2Doc* doc, QWidget* parent, uint32_t atKey, std::string_view text,
                const kestrel::CClipRoot* root, const QString& stepText,
                const CDBCElementBase* moving = nullptr,
                std::vector<std::unique_ptr<CEditCommand>> before = {}) {
    if (doc == nullptr) return false;
    // When atKey is 0 or not found, at is null and is passed to PreparePaste as it is.
    CDBCElementBase* at = ElementOf(doc, atKey);
    std::unique_ptr<kestrel::CPreparedPaste> paste =
        kestrel::PreparePaste(doc->m_database, at, text, root, moving);
    // A refusal stops the paste before any question is asked or any command is made.
    if (!paste->Refusal().empty()) {
        ShowMessageBox(parent, FromCore(paste->Refusal()), {}, EBoxIcon::kWarning);
        return false;
    }
    const bool dropped = !paste->DroppedNodes().empty();
    // With missing definitions, one Yes/No box asks the question and its details list the
    // definition names, then after an empty line any dropped nodes; Yes makes the paste copy the
    // definitions.
    if (const size_t missing = paste->MissingDefinitionCount(); missing > 0) {
        QString question =
            missing == 1 ? QStringLiteral("Copy the 1 attribute definition the target lacks?")
                         : QStringLiteral("Copy the %1 attribute definitions the target lacks?")
                               .arg(missing);
        question += QStringLiteral("\r\nWithout them the values of these attributes are left out.");
        if (dropped) question += QStringLiteral("\r\n") + DroppedText(*paste);
        QStringList names;
        for (const std::string& name : paste->MissingDefinitionNames()) names << FromCore(name);
        if (dropped) names << QString() << DroppedNodes(*paste);
        const EBoxResult answer = ShowMessageBox(parent, question, names.join(QLatin1Char('\n')),
                                                 EBoxIcon::kQuestion, EBoxButtons::kYesNo);
        paste->SetCopyDefinitions(answer == EBoxResult::kYes);
    } else if (dropped) {
        ShowMessageBox(parent, DroppedText(*paste), DroppedNodes(*paste).join(QLatin1Char('\n')),
                       EBoxIcon::kInformation);
    }
    // The status text is built here because paste is moved into the command on the next line and
    // reads null afterwards.
    const QString status = PastedText(*paste);
    before.push_back(std::make_unique<CPasteCommand>(doc, std::move(paste), stepText));
    // A lone paste is pushed with no macro name; with earlier commands, such as the delete of a
    // move, the macro takes the paste command's text, which is stepText.
    const bool single = before.size() == 1;
    const QString macro = single ? QString() : before.back()->text();
    if (!doc->PushEdits(std::move(before), macro)) return false;
    // The status line changes only after the push succeeds.
    ShowStatusText(status);
    return true;
}

}  // namespace

bool ClipboardCommandApplies(int id, int kind) {
    // Cut and copy take a node, message or signal; paste also takes every kind from kKindBus up.
    switch (id) {
        case ID_EDIT_CUT:
        case ID_EDIT_COPY:
            return kind >= kestrel::kKindNode && kind <= kestrel::kKindSignal;
        case ID_EDIT_PASTE:
            return kind >= kestrel::kKindBus && kind <= kestrel::kKindSignal;
        default:
            return false;
    }
}

// Returns a new QMimeData for the caller to hand to the clipboard or a QDrag, which take
// ownership, or null for an element that cannot be copied or copies to empty text.
QMimeData* ElementMimeData(CKestrel2Doc* doc, uint32_t key) {
    const CDBCElementBase* element = ElementOf(doc, key);
    if (!IsCopyable(element)) return nullptr;
    const kestrel::CElementClip clip = kestrel::CopyElement(doc->m_database, *element);
    if (clip.m_szText.empty()) return nullptr;
    auto* data = new QMimeData;
    // Plain text for other programs, and the encoded clip for this one under its own format.
    data->setText(FromCore(clip.m_szText));
    const std::string encoded = kestrel::EncodeClip(clip);
    data->setData(QString::fromLatin1(kElementMimeType),
                  QByteArray(encoded.data(), static_cast<qsizetype>(encoded.size())));
    return data;
}

bool CopyToClipboard(CKestrel2Doc* doc, uint32_t key) {
    QMimeData* data = ElementMimeData(doc, key);
    if (data == nullptr) return false;
    // Looked up again only for the status line; ElementMimeData succeeded, so the element exists.
    const CDBCElementBase* element = ElementOf(doc, key);
    QApplication::clipboard()->setMimeData(data);
    ShowStatusText(QStringLiteral("Copied %1 %2.")
                       .arg(KindText(element->GetKind()).toLower(), NameOf(element)));
    return true;
}

bool CutToClipboard(CKestrel2Doc* doc, uint32_t key) {
    const CDBCElementBase* element = ElementOf(doc, key);
    if (!IsCopyable(element)) return false;
    // The kind text is taken before the delete is made; the step is named "Cut" followed by the
    // kind with its first letter upper-cased.
    const QString kind = KindText(element->GetKind()).toLower();
    // The delete is pushed only after the copy has reached the clipboard.
    if (!CopyToClipboard(doc, key)) return false;
    auto remove = std::make_unique<CDeleteElementCommand>(doc, key);
    remove->setText(QStringLiteral("Cut ") + kind.at(0).toUpper() + kind.mid(1));
    return doc->PushEdit(std::move(remove));
}

bool PasteMimeData(CKestrel2Doc* doc, QWidget* parent, uint32_t atKey, const QMimeData* data) {
    if (doc == nullptr || data == nullptr) return false;
    const QString format = QString::fromLatin1(kElementMimeType);
    // The encoded clip wins when present and decodable; otherwise the plain text is pasted.
    if (data->hasFormat(format)) {
        const QByteArray bytes = data->data(format);
        kestrel::CElementClip clip;
        if (kestrel::DecodeClip(
                std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), clip)) {
            return PasteBytes(doc, parent, atKey, clip.m_szText, &clip.m_root,
                              QStringLiteral("Paste"));
        }
    }
    // Also reached when the data holds no text at all; text() is then empty.
    return PasteText(doc, parent, atKey, data->text());
}

bool PasteText(CKestrel2Doc* doc, QWidget* parent, uint32_t atKey, const QString& text) {
    if (doc == nullptr) return false;
    // Text the code page cannot hold is refused before any conversion.
    if (const QString refusal = CodePageRefusal(text); !refusal.isEmpty()) {
        ShowMessageBox(parent, refusal, {}, EBoxIcon::kWarning);
        return false;
    }
    // Plain text has no clip root, so null goes to PreparePaste.
    return PasteBytes(doc, parent, atKey, ToCore(text), nullptr, QStringLiteral("Paste"));
}

bool PasteFromClipboard(CKestrel2Doc* doc, QWidget* parent, uint32_t atKey) {
    return PasteMimeData(doc, parent, atKey, QApplication::clipboard()->mimeData());
}

bool ClipboardHasContent() {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Used to grey Paste in the tree's menu.
    return data != nullptr &&
           (data->hasFormat(QString::fromLatin1(kElementMimeType)) || data->hasText());
}

namespace {

// Where a dragged element goes when dropped on the element at: a signal into
// a message, a message under a node; null when it cannot go there.
CDBCElementBase* DropParent(const CDBCElementBase* dragged, CDBCElementBase* at) {
    // A signal dropped on a signal goes into that signal's message; a message dropped on a message
    // or signal goes under the transmitter of the message there. Dragged nodes and buses always
    // give null.
    if (dragged == nullptr || at == nullptr) return nullptr;
    if (dragged->GetKind() == kestrel::kKindSignal) {
        if (at->GetKind() == kestrel::kKindMessage) return at;
        if (at->GetKind() == kestrel::kKindSignal) return static_cast<CSIGData*>(at)->m_pMessage;
    } else if (dragged->GetKind() == kestrel::kKindMessage) {
        if (at->GetKind() == kestrel::kKindNode) return at;
        if (at->GetKind() == kestrel::kKindMessage) {
            return static_cast<CMSGData*>(at)->m_pTransmitter;
        }
        if (at->GetKind() == kestrel::kKindSignal) {
            const CMSGData* message = static_cast<CSIGData*>(at)->m_pMessage;
            return message != nullptr ? message->m_pTransmitter : nullptr;
        }
    }
    return nullptr;
}

const CDBCElementBase* ParentOf(const CDBCElementBase* element) {
    // The current parent of a signal or message; a move onto it changes nothing and is refused.
    if (element->GetKind() == kestrel::kKindSignal) {
        return static_cast<const CSIGData*>(element)->m_pMessage;
    }
    if (element->GetKind() == kestrel::kKindMessage) {
        return static_cast<const CMSGData*>(element)->m_pTransmitter;
    }
    return nullptr;
}

}  // namespace

QMimeData* DragMimeData(CKestrel2Doc* doc, uint32_t key) {
    QMimeData* data = ElementMimeData(doc, key);
    if (data != nullptr) {
        // Adds "document address, space, key" in decimal, so DraggedKey accepts only drags started
        // in the same document.
        data->setData(
            QString::fromLatin1(kDragKeyMimeType),
            QByteArray::number(reinterpret_cast<quintptr>(doc)) + ' ' + QByteArray::number(key));
    }
    return data;
}

bool DropApplies(CKestrel2Doc* doc, uint32_t key, uint32_t atKey) {
    // Used on each drag move to decide whether the item under the cursor takes the element.
    return DropParent(ElementOf(doc, key), ElementOf(doc, atKey)) != nullptr;
}

bool DropElement(CKestrel2Doc* doc, QWidget* parent, uint32_t key, uint32_t atKey, bool copy) {
    CDBCElementBase* element = ElementOf(doc, key);
    CDBCElementBase* target = DropParent(element, ElementOf(doc, atKey));
    // Since target is not null, element is not null either. A move onto the current parent is
    // refused, while a copy there is allowed.
    if (target == nullptr || (!copy && target == ParentOf(element))) return false;
    // The clip is taken before any command runs, so it holds the element as it stands now.
    const kestrel::CElementClip clip = kestrel::CopyElement(doc->m_database, *element);
    if (copy) {
        return PasteBytes(doc, parent, target->m_nKey, clip.m_szText, &clip.m_root,
                          QStringLiteral("Copy"));
    }
    // A move: the element goes, and its copy comes in with its name and
    // identifier where they are free.
    std::vector<std::unique_ptr<CEditCommand>> before;
    // The delete comes first and the paste last, and element is passed to PasteBytes as the moving
    // element.
    before.push_back(std::make_unique<CDeleteElementCommand>(doc, key));
    return PasteBytes(doc, parent, target->m_nKey, clip.m_szText, &clip.m_root,
                      QStringLiteral("Move"), element, std::move(before));
}

bool RunClipboardCommand(CKestrel2Doc* doc, QWidget* parent, uint32_t key, int id) {
    // Any other id does nothing and returns false.
    switch (id) {
        case ID_EDIT_CUT:
            return CutToClipboard(doc, key);
        case ID_EDIT_COPY:
            return CopyToClipboard(doc, key);
        case ID_EDIT_PASTE:
            return PasteFromClipboard(doc, parent, key);
        default:
            return false;
    }
}

namespace {

// Drag of tree items: a press on a message or signal and a move past the
// drag distance start the drag; a drop on an item moves or copies there.
class CTreeDragFilter : public QObject {
  public:
    // Parented to the view, so it lives as long as the view; the viewport has to accept drops for
    // drag events to arrive.
    explicit CTreeDragFilter(CNodeListView* view) : QObject(view), m_pView(view) {
        view->Tree()->viewport()->setAcceptDrops(true);
        view->Tree()->viewport()->installEventFilter(this);
    }

    // A press is recorded but passed on so the tree still selects; a move that starts a drag is
    // swallowed; all drag events are consumed here so the tree's own drag handling never runs.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::MouseButtonPress:
                OnPress(static_cast<QMouseEvent*>(event));
                return false;
            case QEvent::MouseMove:
                return OnMove(static_cast<QMouseEvent*>(event));
            case QEvent::DragEnter:
                // A drag of this tree is followed over every item; each move
                // says whether the item under it takes the element.
                if (DraggedKey(static_cast<QDragEnterEvent*>(event)->mimeData()) != 0) {
                    event->accept();
                } else {
                    event->ignore();
                }
                return true;
            case QEvent::DragMove:
                OnDragMove(static_cast<QDragMoveEvent*>(event));
                return true;
            case QEvent::Drop:
                OnDrop(static_cast<QDropEvent*>(event));
                return true;
            default:
                return QObject::eventFilter(watched, event);
        }
    }

  private:
    // 0 when the point does not hit an item's label.
    uint32_t KeyAt(const QPoint& pos) const {
        QModelIndex index;
        if (!m_pView->Tree()->HitsLabel(pos, &index)) return 0;
        return m_pView->Model()->KeyOf(index);
    }

    void OnPress(QMouseEvent* event) {
        // Only a left press on a label arms a drag; the point is kept for any button.
        m_nPressKey = event->button() == Qt::LeftButton ? KeyAt(event->position().toPoint()) : 0;
        m_ptPress = event->position().toPoint();
    }

    bool OnMove(QMouseEvent* event) {
        // Ordinary moves go on to the tree; only a left-button move of at least the drag distance
        // from the press goes further.
        if (m_nPressKey == 0 || !(event->buttons() & Qt::LeftButton) ||
            (event->position().toPoint() - m_ptPress).manhattanLength() <
                QApplication::startDragDistance()) {
            return false;
        }
        CKestrel2Doc* doc = m_pView->BoundDocument();
        const CDBCElementBase* element = ElementOf(doc, m_nPressKey);
        const uint32_t key = m_nPressKey;
        // Cleared before the checks, so one press starts at most one drag.
        m_nPressKey = 0;
        if (element == nullptr || (element->GetKind() != kestrel::kKindSignal &&
                                   element->GetKind() != kestrel::kKindMessage)) {
            return false;
        }
        QMimeData* data = DragMimeData(doc, key);
        if (data == nullptr) return false;
        auto* drag = new QDrag(m_pView->Tree());
        drag->setMimeData(data);
        // exec blocks until the drop or cancel; a plain drop moves.
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
        return true;
    }

    // The key of the element dragged from this tree's document, else 0.
    uint32_t DraggedKey(const QMimeData* data) const {
        // Without the drag format the data is empty and splits into one part, so the result is 0.
        const QList<QByteArray> parts =
            data->data(QString::fromLatin1(kDragKeyMimeType)).split(' ');
        if (parts.size() != 2 ||
            parts[0] != QByteArray::number(reinterpret_cast<quintptr>(m_pView->BoundDocument()))) {
            return 0;
        }
        return parts[1].toUInt();
    }

    void OnDragMove(QDragMoveEvent* event) {
        const uint32_t key = DraggedKey(event->mimeData());
        const uint32_t atKey = KeyAt(event->position().toPoint());
        // Ignoring shows the no-drop cursor over items that do not take the element.
        if (key == 0 || !DropApplies(m_pView->BoundDocument(), key, atKey)) {
            event->ignore();
            return;
        }
        // Ctrl turns the drop into a copy, in the cursor and in OnDrop alike.
        event->setDropAction((event->modifiers() & Qt::ControlModifier) ? Qt::CopyAction
                                                                        : Qt::MoveAction);
        event->accept();
    }

    void OnDrop(QDropEvent* event) {
        const uint32_t key = DraggedKey(event->mimeData());
        const uint32_t atKey = KeyAt(event->position().toPoint());
        const bool copy = (event->modifiers() & Qt::ControlModifier) != 0;
        // The view is the parent of any message box the paste shows.
        if (key == 0 || !DropElement(m_pView->BoundDocument(), m_pView, key, atKey, copy)) {
            event->ignore();
            return;
        }
        event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    }

    CNodeListView* m_pView;
    uint32_t m_nPressKey = 0;
    QPoint m_ptPress;
};

}  // namespace

void ConnectClipboardCommands(CNodeListView* view) {
    // For each of the three actions the view has, triggering runs the command on the caret's
    // element in the bound document, and the id is marked connected.
    for (const int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE}) {
        if (QAction* action = view->MenuAction(id)) {
            QObject::connect(action, &QAction::triggered, view, [view, id] {
                RunClipboardCommand(view->BoundDocument(), view, view->CaretKey(), id);
            });
            view->MarkCommandConnected(id);
        }
    }
    // Paste is greyed while the clipboard holds nothing to paste.
    QObject::connect(view->ExplorerMenu(), &QMenu::aboutToShow, view, [view] {
        if (QAction* paste = view->MenuAction(ID_EDIT_PASTE)) {
            // An action already disabled stays disabled; an enabled Paste is greyed when the
            // clipboard holds neither the element format nor text.
            paste->setEnabled(paste->isEnabled() && ClipboardHasContent());
        }
    });
    // Owned by the view through its parent, so it needs no other handle.
    new CTreeDragFilter(view);
}

}  // namespace kestrel::ui
