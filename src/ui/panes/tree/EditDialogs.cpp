/*
 * Modal edit dialogs for one node, one message or one signal. Load keeps const pointers to the
 * element (and, for nodes and messages, to the database), copies the element's values into
 * m_fields and fills each box, recording what the box then shows. accept reads only boxes whose
 * text differs from that record, so an untouched box keeps the element's own value exactly. The
 * first refusal shows a message box, focuses and selects that box and keeps the dialog open. Only
 * when every box passes are m_fields (and for messages m_strTransmitter) replaced; the dialogs
 * never write to the database themselves.
 */
#include "ui/panes/tree/EditDialogs.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "core/model/Database.h"
#include "core/model/EditRules.h"
#include "core/model/Element.h"
#include "ui/platform/CoreText.h"
#include "ui/platform/MessageBox.h"
#include "ui/platform/TypedInput.h"

namespace kestrel::ui {

namespace {

// ---------------------------------------------------------------- widgets

QLineEdit* MakeLineEdit(QWidget* parent, const char* name) {
    // The object name lets each box be found by name. QLineEdit's default limit is 32767
    // characters, so the limit is raised to the largest int and a long name loads untruncated.
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setMaxLength(std::numeric_limits<int>::max());  // names are kept whole
    return edit;
}

// The minimum height is the line spacing times lines, plus both frame edges and 8 pixels. For
// example, a spacing of 16 with 5 lines and a 1-pixel frame gives 16*5+2+8 = 90. Tab moves the
// focus instead of typing a tab, and lines wrap at the box's width, so no horizontal scroll bar is
// needed.
QPlainTextEdit* MakeCommentEdit(QWidget* parent, int lines) {
    auto* edit = new QPlainTextEdit(parent);
    edit->setObjectName(QStringLiteral("CommentEdit"));
    edit->setTabChangesFocus(true);
    edit->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int lineHeight = edit->fontMetrics().lineSpacing();
    edit->setMinimumHeight(lineHeight * lines + 2 * edit->frameWidth() + 8);
    return edit;
}

// Items are added in the order given, so index 0 is the first item; the signal dialog maps combo
// indexes to values by this order.
QComboBox* MakeCombo(QWidget* parent, const char* name, std::initializer_list<const char*> items) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    for (const char* item : items) {
        combo->addItem(QLatin1String(item));
    }
    return combo;
}

QLabel* MakeLabel(QWidget* parent, const char* text, QWidget* buddy) {
    auto* label = new QLabel(QLatin1String(text), parent);
    label->setBuddy(buddy);
    return label;
}

// The texts are set explicitly, and each button gets an object name. OK is the default button, so
// Enter presses it. accepted is connected to the virtual QDialog::accept, so the three dialogs'
// own accept overrides run their checks before closing.
QDialogButtonBox* MakeButtons(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    buttons->setObjectName(QStringLiteral("Buttons"));
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("OkButton"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    cancel->setText(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("CancelButton"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

// Opens at the natural width and the least height: the comment box starts at
// its few lines and grows with the dialog.
void FitToContents(QDialog* dialog) {
    // Width comes from sizeHint and height from minimumSizeHint, so the stretchable comment box
    // opens at its minimum lines.
    dialog->resize(dialog->sizeHint().width(), dialog->minimumSizeHint().height());
}

QFormLayout* MakeForm() {
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

// The form above the dialog's OK and Cancel.
void LayOutForm(QDialog* dialog, QFormLayout* form) {
    // The form gets stretch 1, so extra height goes to it rather than the buttons. This runs last
    // in a constructor because FitToContents measures the finished layout.
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(form, 1);
    layout->addSpacing(4);
    layout->addWidget(MakeButtons(dialog));
    FitToContents(dialog);
}

// A line box of about the width of chars characters.
void SetWidthInChars(QLineEdit* edit, int chars) {
    // The digit '0' stands in for an average character; 12 pixels cover frame and margins. For
    // example, a 7-pixel '0' with 32 characters gives 7*32+12 = 236 pixels.
    const QFontMetrics metrics = edit->fontMetrics();
    edit->setMinimumWidth(metrics.horizontalAdvance(QLatin1Char('0')) * chars + 12);
}

// What is recorded is the box's text after setting, not text itself, so Changed compares against
// exactly what the box holds. The cursor goes to 0 so a long value shows from its start.
void SetShown(QLineEdit* edit, const QString& text, QString* shown) {
    edit->setText(text);
    edit->setCursorPosition(0);
    *shown = edit->text();
}

// As for a line box, the recorded text is read back from the box after setting it.
void SetShown(QPlainTextEdit* edit, const QString& text, QString* shown) {
    edit->setPlainText(text);
    *shown = edit->toPlainText();
}

// Only a difference from the recorded text counts: typing and then restoring the original text
// counts as unchanged.
bool Changed(const QLineEdit* edit, const QString& shown) {
    return edit->text() != shown;
}

bool Changed(const QPlainTextEdit* edit, const QString& shown) {
    return edit->toPlainText() != shown;
}

// Shows the refusal, puts the focus into the box and returns false.
bool Refuse(QDialog* dialog, QWidget* box, const QString& text) {
    ShowMessageBox(dialog, text);
    box->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        edit->selectAll();
    } else if (auto* comment = qobject_cast<QPlainTextEdit*>(box)) {
        comment->selectAll();
    }
    return false;
}

// A text box: *text is left alone when the box shows what it was given, else
// takes the typed text, refused (box, focus, false) when refusal(text) says why.
template <typename Refusal>
bool ReadText(QDialog* dialog, QLineEdit* edit, const QString& shown, Refusal refusal,
              std::string* text) {
    if (!Changed(edit, shown)) {
        return true;
    }
    if (const QString why = CodePageRefusal(edit->text()); !why.isEmpty()) {
        return Refuse(dialog, edit, why);
    }
    std::string typed = ToCore(edit->text());
    if (const std::string why = refusal(typed); !why.empty()) {
        return Refuse(dialog, edit, FromCore(why));
    }
    *text = std::move(typed);
    return true;
}

// Refusal texts for a box that holds no number at all, as opposed to a number out of range.
const QString kEnterInteger = QStringLiteral("Enter an integer.");
const QString kEnterPositive = QStringLiteral("Enter a positive integer.");

// The comment box: the element's own comment when unchanged, else the typed
// text, refused when the file could not hold it.
bool ReadComment(QDialog* dialog, QPlainTextEdit* edit, const QString& shown,
                 std::string* comment) {
    if (!Changed(edit, shown)) {
        return true;
    }
    if (const QString why = CodePageRefusal(edit->toPlainText()); !why.isEmpty()) {
        return Refuse(dialog, edit, why);
    }
    std::string typed = CommentFromBox(edit->toPlainText());
    if (const std::string refusal = kestrel::CommentRefusal(typed); !refusal.empty()) {
        return Refuse(dialog, edit, FromCore(refusal));
    }
    *comment = std::move(typed);
    return true;
}

}  // namespace

// ---------------------------------------------------------------- Node_Edit

CNODEEdit::CNODEEdit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NodeEdit"));
    setWindowTitle(QStringLiteral("Node_Edit"));
    setModal(true);

    // The name box is about 32 characters wide; the comment box is at least 5 lines tall.
    m_pNameEdit = MakeLineEdit(this, "NameEdit");
    SetWidthInChars(m_pNameEdit, 32);
    m_pCommentEdit = MakeCommentEdit(this, 5);

    auto* form = MakeForm();
    form->addRow(MakeLabel(this, "Node Name :", m_pNameEdit), m_pNameEdit);
    form->addRow(MakeLabel(this, "Comments :", m_pCommentEdit), m_pCommentEdit);

    LayOutForm(this, form);
}

// Both pointers are dereferenced in accept, so the database and node must outlive the dialog's
// use. m_fields holds the node's own name and comment until an accepted OK replaces them.
void CNODEEdit::Load(const kestrel::CDBCFileOperate& db, const kestrel::CNODEData& node) {
    m_pDatabase = &db;
    m_pNode = &node;
    m_fields = CNodeFields{node.m_szName, node.m_szComment};
    SetShown(m_pNameEdit, FromCore(node.m_szName), &m_strShownName);
    SetShown(m_pCommentEdit, CommentToBox(node.m_szComment), &m_strShownComment);
    m_pNameEdit->setFocus(Qt::OtherFocusReason);
    m_pNameEdit->selectAll();
}

// With no loaded node there is nothing to check, so OK just closes.
void CNODEEdit::accept() {
    if (m_pNode == nullptr) {
        QDialog::accept();
        return;
    }
    // Starting from the node's current values means a box that is not read keeps them. The rename
    // is judged against the whole database and this node. The name is read before the comment, so
    // only the first failing box is flagged.
    CNodeFields fields{m_pNode->m_szName, m_pNode->m_szComment};
    if (!ReadText(
            this, m_pNameEdit, m_strShownName,
            [&](const std::string& name) {
                return kestrel::NodeRenameRefusal(*m_pDatabase, *m_pNode, name);
            },
            &fields.m_szName)) {
        return;
    }
    if (!ReadComment(this, m_pCommentEdit, m_strShownComment, &fields.m_szComment)) {
        return;
    }
    // m_fields changes only here, after every box passed; a refused OK leaves it as Load set it.
    m_fields = std::move(fields);
    QDialog::accept();
}

// ---------------------------------------------------------------- MSG_Edit

CMSGEdit::CMSGEdit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("MsgEdit"));
    setWindowTitle(QStringLiteral("MSG_Edit"));
    setModal(true);

    m_pIdEdit = MakeLineEdit(this, "IdEdit");
    // The identifier box is read by ReadMessageId; the tooltip describes its accepted forms.
    m_pIdEdit->setToolTip(QStringLiteral(
        "Decimal, or hexadecimal after 0x; bit 31 (0x80000000) marks an extended frame."));
    m_pNameEdit = MakeLineEdit(this, "NameEdit");
    SetWidthInChars(m_pNameEdit, 32);
    m_pSizeEdit = MakeLineEdit(this, "SizeEdit");
    m_pSizeEdit->setToolTip(QStringLiteral("Bytes, 0 to 8."));
    m_pTransmitterEdit = MakeLineEdit(this, "TransmitterEdit");
    m_pTransmitterEdit->setToolTip(
        QStringLiteral("The transmitting node; a new name here renames the node."));
    m_pCommentEdit = MakeCommentEdit(this, 5);

    // Identifier and size are short: they keep a fixed width at the left.
    const int shortWidth =
        QFontMetrics(m_pIdEdit->font()).horizontalAdvance(QStringLiteral("0x9FFFFFFF")) + 24;
    m_pIdEdit->setFixedWidth(shortWidth);
    m_pSizeEdit->setFixedWidth(shortWidth);

    auto* form = MakeForm();
    form->addRow(MakeLabel(this, "MSG ID :", m_pIdEdit), m_pIdEdit);
    form->addRow(MakeLabel(this, "MSG Name:", m_pNameEdit), m_pNameEdit);
    form->addRow(MakeLabel(this, "MSG Size :", m_pSizeEdit), m_pSizeEdit);
    form->addRow(MakeLabel(this, "Transmitter :", m_pTransmitterEdit), m_pTransmitterEdit);
    form->addRow(MakeLabel(this, "Comments :", m_pCommentEdit), m_pCommentEdit);

    LayOutForm(this, form);
}

// m_strTransmitter is the transmitter's name, or empty when the message has none. In that case the
// transmitter box is read-only, and accept never reads it. The size tooltip's upper bound comes
// from MaxMessageSize for this message, replacing the constructor's "0 to 8".
void CMSGEdit::Load(const kestrel::CDBCFileOperate& db, const kestrel::CMSGData& message) {
    m_pDatabase = &db;
    m_pMessage = &message;
    m_fields = CMessageFields::Of(message);
    const kestrel::CNODEData* transmitter = message.m_pTransmitter;
    m_strTransmitter = transmitter != nullptr ? transmitter->m_szName : std::string();
    SetShown(m_pIdEdit, MessageIdText(message.m_nId), &m_strShownId);
    SetShown(m_pNameEdit, FromCore(message.m_szName), &m_strShownName);
    SetShown(m_pSizeEdit, QString::number(message.m_nDlc), &m_strShownSize);
    m_pSizeEdit->setToolTip(
        QStringLiteral("Bytes, 0 to %1.").arg(kestrel::MaxMessageSize(message)));
    SetShown(m_pTransmitterEdit, FromCore(m_strTransmitter), &m_strShownTransmitter);
    m_pTransmitterEdit->setReadOnly(transmitter == nullptr);
    SetShown(m_pCommentEdit, CommentToBox(message.m_szComment), &m_strShownComment);
    m_pNameEdit->setFocus(Qt::OtherFocusReason);
    m_pNameEdit->selectAll();
}

// Boxes are read in order: identifier, name, size, transmitter, comment. The first refusal returns
// with the dialog open.
void CMSGEdit::accept() {
    if (m_pMessage == nullptr) {
        QDialog::accept();
        return;
    }
    CMessageFields fields = CMessageFields::Of(*m_pMessage);
    if (Changed(m_pIdEdit, m_strShownId)) {
        uint64_t typed = 0;
        const ERead read = ReadMessageId(m_pIdEdit->text(), &typed);
        if (read == ERead::kNotNumber) {
            Refuse(this, m_pIdEdit, kEnterInteger);
            return;
        }
        // As in the property grid: an extended frame stays extended.
        const uint64_t id = TypedMessageId(typed, m_pMessage->m_nId);
        // A read that yields a number but not an in-range one passes all bits set in place of the
        // number. This leaves the range message to MessageIdRefusal. The database is checked for a
        // taken identifier only when the range check passed.
        std::string refusal = kestrel::MessageIdRefusal(read == ERead::kOk ? id : ~uint64_t{0});
        if (refusal.empty()) {
            refusal = kestrel::MessageIdTakenRefusal(*m_pDatabase, *m_pMessage, id);
        }
        if (!refusal.empty()) {
            Refuse(this, m_pIdEdit, FromCore(refusal));
            return;
        }
        fields.m_nId = id;
    }
    // Unlike a node's rename, a message name is judged by NameRefusal alone, without the database.
    if (!ReadText(
            this, m_pNameEdit, m_strShownName,
            [](const std::string& name) { return kestrel::NameRefusal("message", name); },
            &fields.m_szName)) {
        return;
    }
    if (Changed(m_pSizeEdit, m_strShownSize)) {
        int64_t size = 0;
        // The lower bound is 0 and the upper the largest int64. As for the identifier, a read that
        // is not kOk but is a number sends the largest int64 to MessageSizeRefusal.
        const ERead read =
            ReadInteger(m_pSizeEdit->text(), 0, std::numeric_limits<int64_t>::max(), &size);
        if (read == ERead::kNotNumber) {
            Refuse(this, m_pSizeEdit, kEnterInteger);
            return;
        }
        // A CAN FD or longer frame takes up to 64 bytes; no signal may fall out of the
        // message.
        const std::string refusal = kestrel::MessageSizeRefusal(
            *m_pMessage, read == ERead::kOk ? size : std::numeric_limits<int64_t>::max());
        if (!refusal.empty()) {
            Refuse(this, m_pSizeEdit, FromCore(refusal));
            return;
        }
        // The narrowing cast comes only after MessageSizeRefusal has accepted the size.
        fields.m_nDlc = static_cast<uint16_t>(size);
    }
    // The transmitter name starts as the current one, and is read only when a transmitter exists.
    // A typed new name is judged as a rename of that transmitter node and returned in
    // m_strTransmitter.
    std::string transmitter = m_pMessage->m_pTransmitter != nullptr
                                  ? m_pMessage->m_pTransmitter->m_szName
                                  : std::string();
    if (m_pMessage->m_pTransmitter != nullptr &&
        !ReadText(
            this, m_pTransmitterEdit, m_strShownTransmitter,
            [&](const std::string& name) {
                return kestrel::NodeRenameRefusal(*m_pDatabase, *m_pMessage->m_pTransmitter, name);
            },
            &transmitter)) {
        return;
    }
    if (!ReadComment(this, m_pCommentEdit, m_strShownComment, &fields.m_szComment)) {
        return;
    }
    m_fields = std::move(fields);
    m_strTransmitter = std::move(transmitter);
    QDialog::accept();
}

// ---------------------------------------------------------------- SIG_Edit

CSIGEdit::CSIGEdit(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SigEdit"));
    setWindowTitle(QStringLiteral("SIG_Edit"));
    setModal(true);

    m_pNameEdit = MakeLineEdit(this, "NameEdit");
    m_pStartBitEdit = MakeLineEdit(this, "StartBitEdit");
    m_pStartBitEdit->setToolTip(QStringLiteral("0 to 63."));
    m_pLengthEdit = MakeLineEdit(this, "LengthEdit");
    m_pLengthEdit->setToolTip(QStringLiteral("Bits, 1 to 64."));
    m_pByteOrderCombo = MakeCombo(this, "ByteOrderCombo", {"Intel", "Motorola"});
    m_pSignedCombo = MakeCombo(this, "SignedCombo", {"Unsigned", "Signed"});
    m_pValueTypeCombo = MakeCombo(this, "ValueTypeCombo", {"Float", "Int"});
    m_pValueTypeCombo->setToolTip(
        QStringLiteral("Int: the numbers are whole; Float: they may hold fractions."));
    m_pUnitEdit = MakeLineEdit(this, "UnitEdit");
    // Names for the four number boxes, in the order factor, offset, minimum, maximum; the same
    // order indexes m_pNumberEdits, m_strShownNumbers and the member pointers in accept.
    static const char* const kNumberNames[kNumberCount] = {"FactorEdit", "OffsetEdit",
                                                           "MinimumEdit", "MaximumEdit"};
    for (int i = 0; i < kNumberCount; ++i) {
        m_pNumberEdits[i] = MakeLineEdit(this, kNumberNames[i]);
        SetWidthInChars(m_pNumberEdits[i], 14);
    }
    // Column 0 holds each row's check box and row number, column 1 the node name. Rows are
    // selected whole, several at once.
    m_pReceiverList = new QTreeWidget(this);
    m_pReceiverList->setObjectName(QStringLiteral("ReceiverList"));
    m_pReceiverList->setColumnCount(2);
    m_pReceiverList->setHeaderLabels({QStringLiteral("I"), QStringLiteral("Node Name")});
    m_pReceiverList->headerItem()->setTextAlignment(0, Qt::AlignCenter);
    m_pReceiverList->setRootIsDecorated(false);
    m_pReceiverList->setUniformRowHeights(true);
    m_pReceiverList->setAllColumnsShowFocus(true);
    m_pReceiverList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pReceiverList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pReceiverList->header()->setStretchLastSection(true);
    m_pReceiverList->header()->setSectionsMovable(false);
    m_pReceiverList->setColumnWidth(0, 56);  // the check box and the row number
    m_pReceiverList->setMinimumWidth(200);
    m_pCommentEdit = MakeCommentEdit(this, 4);

    // Left: place and sign; middle: unit and scaling; right: receivers.
    auto* grid = new QGridLayout;
    // Columns: 0 and 3 labels, 1 and 4 fields, 2 and 5 spacers of at least 10 pixels, 6 the
    // receiver list. The name spans columns 1 to 4, and the list spans rows 1 to 5. Extra width
    // goes to columns 1, 4 and 6.
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->addWidget(MakeLabel(this, "SIG Name :", m_pNameEdit), 0, 0);
    grid->addWidget(m_pNameEdit, 0, 1, 1, 4);
    auto addRow = [&](int row, int column, const char* label, QWidget* field) {
        grid->addWidget(MakeLabel(this, label, field), row, column);
        grid->addWidget(field, row, column + 1);
    };
    addRow(1, 0, "Start Bit :", m_pStartBitEdit);
    addRow(2, 0, "SIG Size :", m_pLengthEdit);
    addRow(3, 0, "Byte Order :", m_pByteOrderCombo);
    addRow(4, 0, "SignedOrNot :", m_pSignedCombo);
    addRow(5, 0, "Value Type :", m_pValueTypeCombo);
    addRow(1, 3, "Unit  :", m_pUnitEdit);
    addRow(2, 3, "Factor :", m_pNumberEdits[kFactor]);
    addRow(3, 3, "Offset :", m_pNumberEdits[kOffset]);
    addRow(4, 3, "Minimum :", m_pNumberEdits[kMinimum]);
    addRow(5, 3, "Maximum :", m_pNumberEdits[kMaximum]);
    grid->setColumnMinimumWidth(2, 10);
    grid->setColumnMinimumWidth(5, 10);
    grid->addWidget(MakeLabel(this, "Receiver :", m_pReceiverList), 0, 6);
    grid->addWidget(m_pReceiverList, 1, 6, 5, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(4, 1);
    grid->setColumnStretch(6, 1);

    auto* commentLabel = MakeLabel(this, "Comments :", m_pCommentEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(4);
    layout->addWidget(commentLabel);
    layout->addWidget(m_pCommentEdit, 1);
    layout->addSpacing(4);
    layout->addWidget(MakeButtons(this));

    // Tab order: down the left column, then the middle one, then the list.
    setTabOrder(m_pNameEdit, m_pStartBitEdit);
    setTabOrder(m_pStartBitEdit, m_pLengthEdit);
    setTabOrder(m_pLengthEdit, m_pByteOrderCombo);
    setTabOrder(m_pByteOrderCombo, m_pSignedCombo);
    setTabOrder(m_pSignedCombo, m_pUnitEdit);
    setTabOrder(m_pUnitEdit, m_pNumberEdits[kFactor]);
    // Chains factor to offset to minimum to maximum, relying on kFactor to kMaximum being
    // consecutive.
    for (int i = kFactor; i < kMaximum; ++i) {
        setTabOrder(m_pNumberEdits[i], m_pNumberEdits[i + 1]);
    }
    setTabOrder(m_pNumberEdits[kMaximum], m_pReceiverList);
    setTabOrder(m_pReceiverList, m_pCommentEdit);
    FitToContents(this);
}

// m_fields takes the comment and receiver list and text explicitly, beside what CSignalFields::Of
// copies.
void CSIGEdit::Load(const kestrel::CDBCFileOperate& db, const kestrel::CSIGData& signal) {
    m_pSignal = &signal;
    m_fields = CSignalFields::Of(signal);
    m_fields.m_szComment = signal.Comment();
    m_fields.m_arrReceivers = signal.m_arrReceivers;
    m_fields.m_szReceivers = signal.m_szReceivers;

    SetShown(m_pNameEdit, FromCore(signal.m_szName), &m_strShownName);
    SetShown(m_pStartBitEdit, QString::number(signal.m_nStartBit), &m_strShownStartBit);
    // The top start bit is 8 times the frame's bytes minus 1, with 8 bytes when the signal has no
    // message. For example, an 8-byte frame gives 0 to 63, and a 64-byte frame 0 to 511.
    const int frameBytes =
        signal.m_pMessage != nullptr ? kestrel::FrameBytes(*signal.m_pMessage) : 8;
    m_pStartBitEdit->setToolTip(QStringLiteral("0 to %1.").arg(8 * frameBytes - 1));
    SetShown(m_pLengthEdit, QString::number(signal.m_nLength), &m_strShownLength);
    // Combo indexes follow MakeCombo's item order: Intel 0 / Motorola 1, Unsigned 0 / Signed 1,
    // Float 0 / Int 1. A value type that is not Integer shows Float.
    m_pByteOrderCombo->setCurrentIndex(signal.m_nByteOrder == kestrel::EByteOrder::Intel ? 0 : 1);
    m_pSignedCombo->setCurrentIndex(signal.m_bSigned != 0 ? 1 : 0);
    m_pValueTypeCombo->setCurrentIndex(signal.m_nNumberKind == kestrel::ENumberKind::Integer ? 1
                                                                                             : 0);
    // The value type is remembered by index, since a combo has no text to compare in Changed.
    m_nShownValueType = m_pValueTypeCombo->currentIndex();
    SetShown(m_pUnitEdit, UnitText(signal.m_szUnit), &m_strShownUnit);
    const kestrel::CSigNumber* numbers[kNumberCount] = {&signal.m_factor, &signal.m_offset,
                                                        &signal.m_minimum, &signal.m_maximum};
    for (int i = 0; i < kNumberCount; ++i) {
        SetShown(m_pNumberEdits[i], SignalNumberEditText(*numbers[i], signal.m_nNumberKind),
                 &m_strShownNumbers[i]);
    }
    SetShown(m_pCommentEdit, CommentToBox(signal.Comment()), &m_strShownComment);

    // m_arrNodes mirrors the rows: row i is m_arrNodes[i], in the database's node order. A row is
    // checked when its node is among the signal's receivers, compared by pointer.
    m_arrNodes.clear();
    m_pReceiverList->clear();
    QList<QTreeWidgetItem*> rows;
    for (const auto& node : db.m_arrNodes) {
        const int index = static_cast<int>(m_arrNodes.size());
        m_arrNodes.push_back(node.get());
        auto* row = new QTreeWidgetItem({QString::number(index), FromCore(node->m_szName)});
        row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
        const auto& receivers = signal.m_arrReceivers;
        const bool receives =
            std::find(receivers.begin(), receivers.end(), node.get()) != receivers.end();
        row->setCheckState(0, receives ? Qt::Checked : Qt::Unchecked);
        rows.append(row);
    }
    m_pReceiverList->addTopLevelItems(rows);
    // Rows with an even index come in selected, as in the program's other lists.
    for (int i = 0; i < rows.size(); i += 2) {
        rows[i]->setSelected(true);
    }

    m_pNameEdit->setFocus(Qt::OtherFocusReason);
    m_pNameEdit->selectAll();
}

// No loaded signal: OK just closes.
void CSIGEdit::accept() {
    if (m_pSignal == nullptr) {
        QDialog::accept();
        return;
    }
    const kestrel::CSIGData& signal = *m_pSignal;
    CSignalFields fields = CSignalFields::Of(signal);

    if (!ReadText(
            this, m_pNameEdit, m_strShownName,
            [&](const std::string& name) { return kestrel::SignalRenameRefusal(signal, name); },
            &fields.m_szName)) {
        return;
    }

    // Place: start bit, length and byte order, anywhere in the message's frame.
    const int frameBytes =
        signal.m_pMessage != nullptr ? kestrel::FrameBytes(*signal.m_pMessage) : 8;
    const bool startBitChanged = Changed(m_pStartBitEdit, m_strShownStartBit);
    const bool lengthChanged = Changed(m_pLengthEdit, m_strShownLength);
    if (startBitChanged) {
        uint64_t startBit = 0;
        const ERead read = ReadUnsigned(m_pStartBitEdit->text(), &startBit);
        if (read == ERead::kNotNumber) {
            Refuse(this, m_pStartBitEdit, kEnterPositive);
            return;
        }
        // Any number that is not kOk, or above the top bit, gets the range text. For example, in
        // an 8-byte frame 64 is refused and 63 accepted.
        if (read != ERead::kOk || startBit > static_cast<uint64_t>(8 * frameBytes - 1)) {
            Refuse(this, m_pStartBitEdit, StartBitRangeText(frameBytes));
            return;
        }
        fields.m_nStartBit = static_cast<int32_t>(startBit);
    }
    if (lengthChanged) {
        uint64_t length = 0;
        const ERead read = ReadUnsigned(m_pLengthEdit->text(), &length);
        if (read == ERead::kNotNumber) {
            Refuse(this, m_pLengthEdit, kEnterPositive);
            return;
        }
        // Length must be from 1 to kMaxTypedSignalLength; 0 and failed reads get the range text.
        if (read != ERead::kOk || length < 1 || length > kMaxTypedSignalLength) {
            Refuse(this, m_pLengthEdit, LengthRangeText());
            return;
        }
        fields.m_nLength = static_cast<int>(length);
    }
    // The byte-order and sign combos are always taken, unlike boxes, which are read only when
    // changed.
    fields.m_nByteOrder = m_pByteOrderCombo->currentIndex() == 0 ? kestrel::EByteOrder::Intel
                                                                 : kestrel::EByteOrder::Motorola;
    fields.m_bSigned = m_pSignedCombo->currentIndex() == 1 ? 1 : 0;
    // The new place is checked with the new name whenever start bit, length or byte order changed.
    // The refusal goes to the length box if it changed, else the start-bit box, else the
    // byte-order combo; with both boxes changed, the length box is flagged.
    if (startBitChanged || lengthChanged || fields.m_nByteOrder != signal.m_nByteOrder) {
        const QString refusal =
            SignalMoveRefusal(signal.m_pMessage, fields.m_szName, fields.m_nStartBit,
                              fields.m_nLength, fields.m_nByteOrder);
        if (!refusal.isEmpty()) {
            QWidget* box = lengthChanged     ? static_cast<QWidget*>(m_pLengthEdit)
                           : startBitChanged ? static_cast<QWidget*>(m_pStartBitEdit)
                                             : static_cast<QWidget*>(m_pByteOrderCombo);
            Refuse(this, box, refusal);
            return;
        }
    }

    if (Changed(m_pUnitEdit, m_strShownUnit)) {
        if (const QString why = CodePageRefusal(m_pUnitEdit->text()); !why.isEmpty()) {
            Refuse(this, m_pUnitEdit, why);
            return;
        }
        // The unit is judged in core encoding. What is stored comes from UnitFromText given the
        // old unit.
        const std::string unit = ToCore(m_pUnitEdit->text());
        if (const std::string refusal = kestrel::UnitRefusal(unit); !refusal.empty()) {
            Refuse(this, m_pUnitEdit, FromCore(refusal));
            return;
        }
        fields.m_szUnit = UnitFromText(m_pUnitEdit->text(), signal.m_szUnit);
    }

    // Value type: Int makes the numbers whole, Float fractional (a double
    // signal that stays "Float" stays double).
    const bool valueTypeChanged = m_pValueTypeCombo->currentIndex() != m_nShownValueType;
    if (valueTypeChanged) {
        fields.ConvertNumberKind(m_pValueTypeCombo->currentIndex() == 1
                                     ? kestrel::ENumberKind::Integer
                                     : kestrel::ENumberKind::Float);
    }

    // A fraction typed for whole numbers makes them all fractional, unless
    // the value type was set to Int here.
    kestrel::CSigNumber CSignalFields::*const numbers[kNumberCount] = {
        &CSignalFields::m_factor, &CSignalFields::m_offset, &CSignalFields::m_minimum,
        &CSignalFields::m_maximum};
    // Only changed boxes are read, each in the current kind. An accepted number of another kind
    // converts all four numbers to its kind before it is stored through the member pointer. For
    // example, on an Int signal with the value type untouched, factor "0.5" makes the numbers
    // fractional and stores 0.5. If the value type was switched here, a number that does not match
    // is refused instead.
    for (int i = 0; i < kNumberCount; ++i) {
        QLineEdit* edit = m_pNumberEdits[i];
        if (!Changed(edit, m_strShownNumbers[i])) {
            continue;
        }
        const CTypedNumber typed = ReadSignalNumber(edit->text(), fields.m_nNumberKind);
        if (typed.m_read != ERead::kOk) {
            Refuse(this, edit, SignalNumberRefusal(typed.m_read));
            return;
        }
        if (typed.m_nNumberKind != fields.m_nNumberKind && valueTypeChanged) {
            Refuse(this, edit, kEnterInteger);
            return;
        }
        fields.ConvertNumberKind(typed.m_nNumberKind);
        fields.*numbers[i] = typed.m_value;
    }

    // Receivers in node order; the element's own list and text when the
    // checked nodes are the ones it had.
    std::vector<kestrel::CNODEData*> checked;
    std::vector<kestrel::CNODEData*> had;
    // Both lists are built walking the rows in node order, so comparing them compares sets
    // regardless of the signal's own receiver order.
    for (int i = 0; i < m_pReceiverList->topLevelItemCount(); ++i) {
        kestrel::CNODEData* node = m_arrNodes[static_cast<size_t>(i)];
        if (m_pReceiverList->topLevelItem(i)->checkState(0) == Qt::Checked) {
            checked.push_back(node);
        }
        const auto& receivers = signal.m_arrReceivers;
        if (std::find(receivers.begin(), receivers.end(), node) != receivers.end()) {
            had.push_back(node);
        }
    }
    if (checked != had) {
        // The new text is the checked names joined by commas without spaces; for example, nodes A
        // and C give "A,C".
        std::string text;
        for (const kestrel::CNODEData* node : checked) {
            if (!text.empty()) {
                text += ',';
            }
            text += node->m_szName;
        }
        fields.m_arrReceivers = std::move(checked);
        fields.m_szReceivers = std::move(text);
    }

    // The comment is read last; only after it passes is m_fields replaced and the dialog closed.
    if (!ReadComment(this, m_pCommentEdit, m_strShownComment, &fields.m_szComment)) {
        return;
    }
    m_fields = std::move(fields);
    QDialog::accept();
}

}  // namespace kestrel::ui
