/*
 * Shows the selected signal and its message in a property grid and turns row edits into document
 * commands. The shown signal and message are remembered both by key and by pointer. ShownSignal
 * and ShownMessage return them only while the key still finds that same object of the right kind.
 * So Revalidate clears rows whose element was removed or replaced by a structure edit, while
 * OnKeysChanged keeps the keys current through renumbering. Grid edits are queued in
 * m_pendingRows, each with the target captured when it was made. They are stored on the next
 * event-loop turn, or at once on CPendingEdits' StoreNow, and then Refresh shows what the database
 * holds.
 */
#include "ui/panes/properties/PropertiesWnd.h"

#include <QAction>
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "core/model/Database.h"
#include "core/model/EditRules.h"
#include "core/model/RecordTexts.h"
#include "core/text/CodePage.h"
#include "core/text/Numbers.h"
#include "ui/document/ElementEdits.h"
#include "ui/document/Kestrel2Doc.h"
#include "ui/panes/properties/EditEx.h"
#include "ui/platform/CoreText.h"
#include "ui/platform/MessageBox.h"
#include "ui/platform/PendingEdits.h"
#include "ui/platform/TypedInput.h"

namespace kestrel::ui {

namespace {

// Any text that starts with neither "Integer" nor "Float" counts as Double, the empty text
// included.
kestrel::ENumberKind NumberKindOf(const QString& text) {
    if (text.startsWith(QLatin1String("Integer"))) return kestrel::ENumberKind::Integer;
    if (text.startsWith(QLatin1String("Float"))) return kestrel::ENumberKind::Float;
    return kestrel::ENumberKind::Double;
}

// The editor kind of a signal's number rows for its number kind.
int NumberEditKindOf(kestrel::ENumberKind kind) {
    return kind == kestrel::ENumberKind::Integer ? kEditInteger
           : kind == kestrel::ENumberKind::Float ? kEditSingle
                                                 : kEditDouble;
}

// Draws a 16x16 icon for a tool: a boxed plus for Expand All, a stacked A and Z for Sort, and
// otherwise a framed square filled blue for Properties 1 and orange for any other id.
QIcon ToolIcon(int id) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(40, 40, 40));
    switch (id) {
        case CPropertiesWnd::ID_EXPAND_ALL:
            p.drawRect(2, 2, 11, 11);
            p.drawLine(5, 7, 10, 7);
            p.drawLine(7, 5, 7, 10);
            break;
        case CPropertiesWnd::ID_SORTPROPERTIES: {
            QFont font = p.font();
            font.setPixelSize(8);
            font.setBold(true);
            p.setFont(font);
            p.drawText(QRect(0, 0, 16, 8), Qt::AlignCenter, QStringLiteral("A"));
            p.drawText(QRect(0, 8, 16, 8), Qt::AlignCenter, QStringLiteral("Z"));
            break;
        }
        default:
            p.drawRect(3, 3, 9, 9);
            p.fillRect(
                5, 5, 6, 6,
                id == CPropertiesWnd::ID_PROPERTIES1 ? QColor(90, 130, 200) : QColor(200, 140, 60));
            break;
    }
    return QIcon(pixmap);
}

}  // namespace

CPropertiesToolBar::CPropertiesToolBar(QWidget* parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("PropertiesToolBar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setStyleSheet(QStringLiteral("QToolBar { border: 0px; }"));
}

CPropertiesWnd::CPropertiesWnd(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PropertiesWnd"));
    m_pToolBar = new CPropertiesToolBar(this);
    struct Tool {
        int id;
        const char* tip;
    };
    // The tool id is stored in each action's data, which is how Command finds the action again.
    for (const Tool& tool :
         {Tool{ID_EXPAND_ALL, "Expand All"}, Tool{ID_SORTPROPERTIES, "Sort"},
          Tool{ID_PROPERTIES1, "Properties 1"}, Tool{ID_PROPERTIES2, "Properties 2"}}) {
        QAction* action = m_pToolBar->addAction(ToolIcon(tool.id), QString::fromLatin1(tool.tip));
        action->setData(tool.id);
        action->setStatusTip(QString::fromLatin1(tool.tip));
    }
    QAction* sort = Command(ID_SORTPROPERTIES);
    sort->setCheckable(true);
    connect(Command(ID_EXPAND_ALL), &QAction::triggered, this, [this] { m_pGrid->ExpandAll(); });
    connect(sort, &QAction::toggled, this, [this](bool on) { m_pGrid->SetAlphabetical(on); });

    m_pGrid = new CPropertyGrid(this);
    m_pGrid->setObjectName(QStringLiteral("PropertyGrid"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pToolBar);
    layout->addWidget(m_pGrid, 1);
    // Focus given to the pane goes to the grid's view.
    setFocusProxy(m_pGrid->View());

    auto row = [](int id, const char* name, const char* description, EPropertyEditor editor,
                  const char* value) {
        CPropertyRow r;
        r.m_nId = id;
        r.m_strName = QString::fromLatin1(name);
        r.m_strDescription = QString::fromLatin1(description);
        r.m_editor = editor;
        r.m_strValue = QString::fromLatin1(value);
        return r;
    };
    using E = EPropertyEditor;
    m_pGrid->AddGroup(QStringLiteral("SIG Property"));
    m_pGrid->AddRow(row(kSigName, "SIG Name", "Select Sig Name.", E::kText, ""));
    // The start-bit limits set here only last until a signal is shown; FillSignalRows sets them
    // from the signal's frame.
    CPropertyRow startBit = row(kStartBit, "Start Bit", "Select Sig Start bit.", E::kInteger, "1");
    startBit.m_nMin = 0;
    startBit.m_nMax = 63;
    m_pGrid->AddRow(startBit);
    CPropertyRow size = row(kSigSize, "SIG Size", "Select Sig size.", E::kInteger, "1");
    size.m_nMin = 1;
    size.m_nMax = 64;
    m_pGrid->AddRow(size);
    CPropertyRow order = row(kByteOrder, "Intel Or Motorola Type",
                             "Specifies Data layout Intel or Motorola type", E::kChoice, "Intel");
    order.m_choices = {QStringLiteral("Intel"), QStringLiteral("Motorola")};
    m_pGrid->AddRow(order);
    CPropertyRow sign =
        row(kSignedness, "signed or unsigned", "Specifies Data type", E::kChoice, "signed");
    sign.m_choices = {QStringLiteral("signed"), QStringLiteral("unsigned")};
    m_pGrid->AddRow(sign);
    // What a tolerant read keeps for the signal, shown greyed.
    m_pGrid->AddRow(row(kMuxValues, "Multiplexor Values",
                        "Values of its multiplexors for which the signal is present.", E::kText,
                        ""));
    m_pGrid->AddRow(
        row(kSignalGroups, "Signal Groups", "Signal groups that list the signal.", E::kText, ""));
    m_pGrid->SetEnabled(kMuxValues, false);
    m_pGrid->SetEnabled(kSignalGroups, false);
    m_pGrid->AddGroup(QStringLiteral("Signal Physical Meaning"));
    CPropertyRow type = row(kExternalType, "External Signal Type", "Specifies Signal External Type",
                            E::kChoice, "Integer");
    type.m_choices = {QStringLiteral("Integer"), QStringLiteral("Float"), QStringLiteral("Double")};
    m_pGrid->AddRow(type);
    m_pGrid->AddRow(row(kFactor, "Factor", "Specifies signal factor", E::kNumber, ""));
    m_pGrid->AddRow(row(kOffset, "Offset", "Specifies signal offset", E::kNumber, ""));
    m_pGrid->AddRow(row(kMinimum, "Minimum", "Specifies signal Minimum", E::kNumber, ""));
    m_pGrid->AddRow(row(kMaximum, "Maximum", "Specifies signal Maximum", E::kNumber, ""));
    m_pGrid->AddRow(row(kUnit, "Unit", "Select Sig physical Unit.", E::kText, ""));
    m_pGrid->AddGroup(QStringLiteral("MSG Property"));
    m_pGrid->AddRow(row(kMsgName, "MSG Name", "Select MSG Name.", E::kText, ""));
    m_pGrid->SetEnabled(kMsgName, false);  // shown greyed, never edited
    CPropertyRow id = row(kMsgId, "MSG ID", "Specifies the CAN ID.", E::kNumber, "");
    // The identifier row uses the hexadecimal identifier editor, which takes decimal or "0x"
    // input.
    id.m_nNumberKind = kEditHexId;
    m_pGrid->AddRow(id);
    m_pGrid->AddRow(row(kTransmit, "Transmit", "Specifies the MSG Transmit.", E::kText, ""));
    CPropertyRow msgSize =
        row(kMsgSize, "MSG Size", "Specifies the MSG length in bytes.", E::kInteger, "8");
    msgSize.m_nMin = 0;
    // Limited to 0 to 8 until a message is shown; FillMessageRows sets the upper limit from the
    // message.
    msgSize.m_nMax = 8;
    m_pGrid->AddRow(msgSize);
    m_pGrid->AddRow(row(kFrameFormat, "Frame Format",
                        "Classic CAN or CAN FD, as the VFrameFormat attribute gives it.", E::kText,
                        ""));
    m_pGrid->SetEnabled(kFrameFormat, false);  // shown greyed, never edited
    m_pGrid->AddRow(row(kTransmitters, "Transmitters",
                        "Every node that sends the MSG, the first one first.", E::kText, ""));
    m_pGrid->SetEnabled(kTransmitters, false);
    // Nothing is behind the rows until an element is shown.
    EnableSignalRows(false);
    EnableMessageRows(false);

    // Handled once the editor has closed, so that a refusal box never shows
    // over an open editor.
    connect(m_pGrid, &CPropertyGrid::PropertyChanged, this, &CPropertiesWnd::OnPropertyChanged);
    connect(&CPendingEdits::Instance(), &CPendingEdits::StoreNow, this,
            &CPropertiesWnd::StorePendingRows);
}

CPropertiesWnd::~CPropertiesWnd() = default;

// Returns the first toolbar action whose data equals id, or null when none does.
QAction* CPropertiesWnd::Command(int id) const {
    for (QAction* action : m_pToolBar->actions()) {
        if (action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

void CPropertiesWnd::BindDocument(CKestrel2Doc* doc) {
    // Binding the same document again does nothing, so its shown rows are not cleared.
    if (doc == m_pDocument) {
        return;
    }
    // Only the bound document's selected element is shown: the rows of the
    // previous one go, and the new document's selection comes in.
    m_pDocument = doc;
    m_binding.Bind(doc, this, this);
    ClearSignalRows();
    ClearMessageRows();
    // A selected key of 0 means nothing is selected, and the rows stay empty and disabled.
    if (doc != nullptr && doc->SelectedKey() != 0) {
        OnSelectionChanged(doc, doc->SelectedKey());
    }
}

void CPropertiesWnd::OnSelectionChanged(CKestrel2Doc* doc, uint32_t key) {
    // Notices for another document, key 0, and keys the database no longer has leave the rows as
    // they are. An element that is neither a signal nor a message changes nothing.
    if (doc == nullptr || doc != m_pDocument || key == 0) {
        return;
    }
    const kestrel::CDBCElementBase* element = FindElement(doc->m_database, key);
    if (element == nullptr) {
        return;
    }
    if (element->GetKind() == kestrel::kKindSignal) {
        const auto& signal = *static_cast<const kestrel::CSIGData*>(element);
        ShowSignalRows(signal);
        // The message rows belong to the shown signal.
        if (signal.m_pMessage != nullptr) {
            ShowMessageRows(*signal.m_pMessage);
        } else {
            ClearMessageRows();
        }
    } else if (element->GetKind() == kestrel::kKindMessage) {
        const auto& message = *static_cast<const kestrel::CMSGData*>(element);
        ShowMessageRows(message);
        const kestrel::CSIGData* signal = ShownSignal();
        // Signal rows stay when the shown signal belongs to the newly shown message.
        if (signal != nullptr && signal->m_pMessage != &message) {
            ClearSignalRows();  // a signal of another message
        }
    }
}

void CPropertiesWnd::ClearSignalRows() {
    // Forgetting the key and the pointer makes ShownSignal return null from now on.
    m_nSignalKey = 0;
    m_pSignal = nullptr;
    for (int id = kSigName; id <= kUnit; ++id) {
        m_pGrid->SetValue(id, QString());
    }
    for (const int id : {kMuxValues, kSignalGroups}) {
        m_pGrid->SetValue(id, QString());
    }
    EnableSignalRows(false);
}

void CPropertiesWnd::ClearMessageRows() {
    m_nMessageKey = 0;
    m_pMessage = nullptr;
    for (const int id : {kMsgName, kMsgId, kTransmit, kMsgSize, kFrameFormat, kTransmitters}) {
        m_pGrid->SetValue(id, QString());
    }
    EnableMessageRows(false);
}

void CPropertiesWnd::ShowSignalRows(const kestrel::CSIGData& signal) {
    m_nSignalKey = signal.m_nKey;
    m_pSignal = &signal;
    FillSignalRows(signal, false);
    EnableSignalRows(true);
}

void CPropertiesWnd::ShowMessageRows(const kestrel::CMSGData& message) {
    m_nMessageKey = message.m_nKey;
    m_pMessage = &message;
    FillMessageRows(message, false);
    EnableMessageRows(true);
}

void CPropertiesWnd::FillSignalRows(const kestrel::CSIGData& s, bool keep) {
    // keep is false when an element is shown anew and true when the same one is read again; it is
    // handed on to every SetValue.
    m_pGrid->SetValue(kSigName, FromCore(s.m_szName), {}, keep);
    // Anywhere in the message's frame.
    const int frameBytes = s.m_pMessage != nullptr ? kestrel::FrameBytes(*s.m_pMessage) : 8;
    m_pGrid->SetRange(kStartBit, 0, 8 * frameBytes - 1);
    m_pGrid->SetValue(kStartBit, QString::number(s.m_nStartBit), {}, keep);
    m_pGrid->SetValue(kSigSize, QString::number(s.m_nLength), {}, keep);
    m_pGrid->SetValue(kByteOrder,
                      s.m_nByteOrder == kestrel::EByteOrder::Intel ? QStringLiteral("Intel")
                                                                   : QStringLiteral("Motorola"),
                      {}, keep);
    m_pGrid->SetValue(kSignedness,
                      s.m_bSigned == 0 ? QStringLiteral("unsigned") : QStringLiteral("signed"), {},
                      keep);
    // The editors' sign and kind are set before the numbers are written, so the number rows edit
    // with the signal's own rules.
    SetNumberRowsSigned(s.m_bSigned != 0);
    const kestrel::ENumberKind kind = s.m_nNumberKind;
    m_pGrid->SetValue(kExternalType,
                      kind == kestrel::ENumberKind::Integer ? QStringLiteral("Integer")
                      : kind == kestrel::ENumberKind::Float ? QStringLiteral("Float")
                                                            : QStringLiteral("Double"),
                      {}, keep);
    SetNumberRowsKind(NumberEditKindOf(kind));
    const std::pair<int, const kestrel::CSigNumber*> numbers[] = {{kFactor, &s.m_factor},
                                                                  {kOffset, &s.m_offset},
                                                                  {kMinimum, &s.m_minimum},
                                                                  {kMaximum, &s.m_maximum}};
    for (const auto& [id, number] : numbers) {
        // Each number gets a display text and a separate text to edit.
        m_pGrid->SetValue(id, SignalNumberText(*number, kind), SignalNumberEditText(*number, kind),
                          keep);
    }
    m_pGrid->SetValue(kUnit, UnitText(s.m_szUnit), {}, keep);
    m_pGrid->SetValue(kMuxValues, FromCore(kestrel::MuxValuesText(s)), {}, keep);
    m_pGrid->SetValue(kSignalGroups, FromCore(kestrel::SignalGroupsText(s)), {}, keep);
}

void CPropertiesWnd::FillMessageRows(const kestrel::CMSGData& m, bool keep) {
    m_pGrid->SetValue(kMsgName, FromCore(m.m_szName), {}, keep);
    m_pGrid->SetValue(kMsgId, MessageIdHexText(m.m_nId), {}, keep);
    m_pGrid->SetValue(
        kTransmit, m.m_pTransmitter ? FromCore(m.m_pTransmitter->m_szName) : QString(), {}, keep);
    m_pGrid->SetRange(kMsgSize, 0, kestrel::MaxMessageSize(m));
    m_pGrid->SetValue(kMsgSize, QString::number(m.m_nDlc), {}, keep);
    m_pGrid->SetValue(kFrameFormat, FromCore(kestrel::FrameFormatText(m)), {}, keep);
    // Without a database the transmitters row keeps whatever it showed before.
    if (m.m_pDatabase != nullptr) {
        m_pGrid->SetValue(kTransmitters, FromCore(kestrel::TransmittersText(*m.m_pDatabase, m)), {},
                          keep);
    }
}

void CPropertiesWnd::SetNumberRowsKind(int kind) {
    for (const int id : {kFactor, kOffset, kMinimum, kMaximum}) {
        m_pGrid->SetNumberKind(id, kind);
    }
}

void CPropertiesWnd::SetNumberRowsSigned(bool isSigned) {
    for (const int id : {kFactor, kOffset, kMinimum, kMaximum}) {
        m_pGrid->SetSigned(id, isSigned);
    }
}

void CPropertiesWnd::EnableSignalRows(bool enabled) {
    // Only the rows from kSigName to kUnit are switched.
    for (int id = kSigName; id <= kUnit; ++id) {
        m_pGrid->SetEnabled(id, enabled);
    }
}

void CPropertiesWnd::EnableMessageRows(bool enabled) {
    // Only the three editable message rows are switched; the name, frame format and transmitters
    // rows stay disabled from the constructor.
    m_pGrid->SetEnabled(kMsgId, enabled);
    m_pGrid->SetEnabled(kTransmit, enabled);
    m_pGrid->SetEnabled(kMsgSize, enabled);
}

const kestrel::CSIGData* CPropertiesWnd::ShownSignal() const {
    if (m_pDocument == nullptr || m_nSignalKey == 0) {
        return nullptr;
    }
    const kestrel::CDBCElementBase* e = FindElement(m_pDocument->m_database, m_nSignalKey);
    // The pointer comparison rejects a different object found under the remembered key, for
    // example after the element was deleted and another one renumbered onto that key.
    return e != nullptr && e == m_pSignal && e->GetKind() == kestrel::kKindSignal
               ? static_cast<const kestrel::CSIGData*>(e)
               : nullptr;
}

const kestrel::CMSGData* CPropertiesWnd::ShownMessage() const {
    if (m_pDocument == nullptr || m_nMessageKey == 0) {
        return nullptr;
    }
    const kestrel::CDBCElementBase* e = FindElement(m_pDocument->m_database, m_nMessageKey);
    return e != nullptr && e == m_pMessage && e->GetKind() == kestrel::kKindMessage
               ? static_cast<const kestrel::CMSGData*>(e)
               : nullptr;
}

void CPropertiesWnd::OnKeysChanged(CKestrel2Doc* doc, const kestrel::CKeyMap& oldToNew) {
    if (doc != m_pDocument) {
        return;
    }
    // Only the keys are mapped. The pointers are left for ShownSignal and ShownMessage to compare
    // once the structure edit is over.
    m_nSignalKey = kestrel::MapKey(oldToNew, m_nSignalKey);
    m_nMessageKey = kestrel::MapKey(oldToNew, m_nMessageKey);
}

void CPropertiesWnd::OnDatabaseChanged(CKestrel2Doc* doc, EDatabaseChange change, uint32_t key) {
    if (doc != m_pDocument) {
        return;
    }
    switch (change) {
        case EDatabaseChange::kStructureAboutToChange:
            break;  // keys are followed; identity is checked afterwards
        case EDatabaseChange::kStructureChanged:
            // Revalidate runs first, so rows of elements that are gone are cleared rather than
            // read.
            Revalidate();
            Refresh();
            break;
        case EDatabaseChange::kElementChanged:
            // The shown rows, or a transmitter's name: a few rows, read again.
            (void)key;
            Refresh();
            break;
    }
}

void CPropertiesWnd::Revalidate() {
    if (ShownSignal() == nullptr) {
        ClearSignalRows();
    }
    if (ShownMessage() == nullptr) {
        ClearMessageRows();
    }
}

void CPropertiesWnd::Refresh() {
    if (const kestrel::CSIGData* signal = ShownSignal()) {
        FillSignalRows(*signal, true);
    }
    if (const kestrel::CMSGData* message = ShownMessage()) {
        FillMessageRows(*message, true);
    }
}

// Applies the same key-and-pointer check as ShownSignal, but to a target captured when a row was
// edited.
const kestrel::CDBCElementBase* CPropertiesWnd::Resolve(const CTarget& target, int kind) const {
    if (!target.m_pDoc || target.m_nKey == 0) {
        return nullptr;
    }
    const kestrel::CDBCElementBase* e = FindElement(target.m_pDoc->m_database, target.m_nKey);
    return e != nullptr && e == target.m_pElement && e->GetKind() == kind ? e : nullptr;
}

void CPropertiesWnd::OnPropertyChanged(int id, const QString& value) {
    // The sign and type rows retune the number editors at once, so typing in a number row right
    // after already follows the new choice.
    if (id == kSignedness) {
        SetNumberRowsSigned(!value.startsWith(QLatin1String("unsigned")));
    } else if (id == kExternalType) {
        SetNumberRowsKind(NumberEditKindOf(NumberKindOf(value)));
    }
    // Rows from kSigName to kUnit edit the shown signal; every other row edits the shown message.
    const bool signalRow = id >= kSigName && id <= kUnit;
    // The target is captured now, so a selection change before the store does not send the value
    // to another element.
    const CTarget target{m_pDocument, signalRow ? m_nSignalKey : m_nMessageKey,
                         signalRow ? m_pSignal : m_pMessage};
    // Run once the editor has closed, so that a refusal box never shows over it
    // (or at once when a command that saves asks for it).
    m_pendingRows.push_back({target, id, value, signalRow});
    // Each change starts its own timer. The first one to fire stores every queued row, and the
    // later ones find the list empty.
    QTimer::singleShot(0, this, &CPropertiesWnd::StorePendingRows);
}

void CPropertiesWnd::StorePendingRows() {
    if (m_pendingRows.empty()) {
        return;
    }
    // The queue is taken as a whole and left empty before anything is committed, so a StoreNow or
    // timer that arrives during the commits finds nothing to store twice.
    const std::vector<CPendingRow> rows = std::exchange(m_pendingRows, {});
    for (const CPendingRow& row : rows) {
        if (row.m_bSignalRow) {
            CommitSignalRow(row.m_target, row.m_nId, row.m_strValue);
        } else {
            CommitMessageRow(row.m_target, row.m_nId, row.m_strValue);
        }
    }
    // What the database holds now: the new value, or the old one when refused.
    Refresh();
}

void CPropertiesWnd::CommitSignalRow(const CTarget& target, int id, const QString& value) {
    const auto* signal =
        static_cast<const kestrel::CSIGData*>(Resolve(target, kestrel::kKindSignal));
    // A target that is gone, or is no longer the same object, drops the edit without a message.
    if (signal == nullptr) {
        return;
    }
    if (const QString refusal = CodePageRefusal(value); !refusal.isEmpty()) {
        ShowMessageBox(window(), refusal);
        return;
    }
    // Fields starts as a copy of the signal's current fields. One field is changed, and the whole
    // set goes to a single command.
    CSignalFields fields = CSignalFields::Of(*signal);
    QWidget* parent = window();
    // One of the four numbers; a fraction typed for whole numbers makes all
    // four fractional in the same step.
    auto readNumber = [&](kestrel::CSigNumber CSignalFields::*slot) {
        // The typed number may come back in another kind, for example a fraction typed for an
        // integer signal. All four numbers are converted to that kind first, and then the typed
        // value is stored without being converted.
        const CTypedNumber typed = ReadSignalNumber(value, fields.m_nNumberKind);
        if (typed.m_read != ERead::kOk) {
            ShowMessageBox(parent, SignalNumberRefusal(typed.m_read));
            return false;
        }
        fields.ConvertNumberKind(typed.m_nNumberKind);
        fields.*slot = typed.m_value;
        return true;
    };
    // Start bit and length: any whole number is handed on; the edit step
    // refuses one outside the frame with the bounds.
    auto readPlace = [&](int64_t* place) {
        // Only text that is not a whole number within the int32 range is refused here. The box
        // shows the start-bit bounds for the signal's frame, or the length bounds.
        if (ReadInteger(value, std::numeric_limits<int32_t>::min(),
                        std::numeric_limits<int32_t>::max(), place) != ERead::kOk) {
            const int frameBytes =
                signal->m_pMessage != nullptr ? kestrel::FrameBytes(*signal->m_pMessage) : 8;
            ShowMessageBox(parent,
                           id == kStartBit ? StartBitRangeText(frameBytes) : LengthRangeText());
            return false;
        }
        return true;
    };
    // The command's name: "Rename Signal" for the name row and "Edit Signal" for the others.
    QString text = QStringLiteral("Edit Signal");
    int64_t place = 0;
    switch (id) {
        case kSigName:
            fields.m_szName = ToCore(value);
            text = QStringLiteral("Rename Signal");
            break;
        case kStartBit:
            if (!readPlace(&place)) return;
            fields.m_nStartBit = static_cast<int32_t>(place);
            break;
        case kSigSize:
            if (!readPlace(&place)) return;
            fields.m_nLength = static_cast<int>(place);
            break;
        case kByteOrder:
            // Any value other than "Intel" means Motorola.
            fields.m_nByteOrder = value == QLatin1String("Intel") ? kestrel::EByteOrder::Intel
                                                                  : kestrel::EByteOrder::Motorola;
            break;
        case kSignedness:
            fields.m_bSigned = value.startsWith(QLatin1String("unsigned")) ? 0 : 1;
            break;
        case kExternalType:
            fields.ConvertNumberKind(NumberKindOf(value));
            break;
        case kFactor:
            if (!readNumber(&CSignalFields::m_factor)) return;
            break;
        case kOffset:
            if (!readNumber(&CSignalFields::m_offset)) return;
            break;
        case kMinimum:
            if (!readNumber(&CSignalFields::m_minimum)) return;
            break;
        case kMaximum:
            if (!readNumber(&CSignalFields::m_maximum)) return;
            break;
        case kUnit:
            fields.m_szUnit = UnitFromText(value, fields.m_szUnit);
            break;
        // Rows with no signal field, such as the multiplexor values and signal groups, are not
        // stored.
        default:
            return;
    }
    target.m_pDoc->PushEdit(std::make_unique<CSignalFieldsCommand>(target.m_pDoc, target.m_nKey,
                                                                   std::move(fields), text));
}

void CPropertiesWnd::CommitMessageRow(const CTarget& target, int id, const QString& value) {
    const auto* message =
        static_cast<const kestrel::CMSGData*>(Resolve(target, kestrel::kKindMessage));
    if (message == nullptr) {
        return;
    }
    if (const QString refusal = CodePageRefusal(value); !refusal.isEmpty()) {
        ShowMessageBox(window(), refusal);
        return;
    }
    if (id == kMsgId) {
        uint64_t typed = 0;
        const ERead read = ReadMessageId(value, &typed);
        // Only text that is not a number is refused here. Any other failed read sends the all-ones
        // identifier on to the command, without a box here.
        if (read == ERead::kNotNumber) {
            ShowMessageBox(window(), QStringLiteral("Enter an integer."));
            return;
        }
        CMessageFields fields = CMessageFields::Of(*message);
        fields.m_nId = read == ERead::kOk ? TypedMessageId(typed, message->m_nId) : ~uint64_t{0};
        target.m_pDoc->PushEdit(std::make_unique<CMessageFieldsCommand>(
            target.m_pDoc, target.m_nKey, std::move(fields), QStringLiteral("Change Identifier")));
    } else if (id == kMsgSize) {
        bool ok = false;
        // For example, "70000" is clamped to 65535, which differs from what was typed, so it is
        // refused with a box. Text that is not a number is refused the same way.
        const int size = value.trimmed().toInt(&ok);
        CMessageFields fields = CMessageFields::Of(*message);
        fields.m_nDlc = static_cast<uint16_t>(std::clamp(size, 0, 0xFFFF));
        if (!ok || size != fields.m_nDlc) {
            ShowMessageBox(window(), FromCore(kestrel::MessageSizeRefusal(*message, -1)));
            return;
        }
        target.m_pDoc->PushEdit(std::make_unique<CMessageFieldsCommand>(
            target.m_pDoc, target.m_nKey, std::move(fields), QStringLiteral("Change Size")));
    } else if (id == kTransmit) {
        // The Transmit row renames the node that transmits the message. With no transmitter the
        // typed name is dropped.
        if (message->m_pTransmitter == nullptr) {
            return;
        }
        target.m_pDoc->PushEdit(std::make_unique<CRenameNodeCommand>(
            target.m_pDoc, message->m_pTransmitter->m_nKey, ToCore(value),
            QStringLiteral("Rename Transmitter")));
    }
}

}  // namespace kestrel::ui
