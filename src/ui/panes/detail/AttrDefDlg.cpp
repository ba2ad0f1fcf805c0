/*
 * Builds and runs the attribute-definition dialog, and attaches Add, Edit and Delete commands to a
 * definition list. Load fills the boxes and keeps the database, object and index that accept later
 * passes to BuildAttrDefinition; Input reads the boxes back. accept checks in this order: the code
 * page, then the core's build, then the owner's check. A definition is stored, and the dialog
 * closed, only when it passes all three. CAttrDefinitionActions turns menu, key and double-click
 * events into signals that carry the object and the current row's definition index.
 */
#include "ui/panes/detail/AttrDefDlg.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <algorithm>

#include "ui/panes/detail/AttrLists.h"
#include "ui/platform/CoreText.h"
#include "ui/platform/MessageBox.h"

namespace kestrel::ui {

namespace {

// The type box's entries, in the order of the file format's keywords.
constexpr int kTypes[] = {kestrel::kAttrInt, kestrel::kAttrHex, kestrel::kAttrFloat,
                          kestrel::kAttrString, kestrel::kAttrEnum};
// The type box's captions, matched index for index with kTypes, so the box's current index picks
// the value type.
constexpr const char* kTypeNames[] = {"INT", "HEX", "FLOAT", "STRING", "ENUM"};

// A function-local static built on first use; SetAttrDialogRunner and RunAttrDialog share this one
// instance.
AttrDialogRunner& Runner() {
    static AttrDialogRunner runner;
    return runner;
}

}  // namespace

CAttrDefDlg::CAttrDefDlg(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AttrDefDlg"));
    setWindowTitle(QStringLiteral("Attribute Definition"));
    auto* form = new QFormLayout(this);
    m_pName = new QLineEdit(this);
    m_pType = new QComboBox(this);
    for (const char* name : kTypeNames) {
        m_pType->addItem(QString::fromLatin1(name));
    }
    m_pMin = new QLineEdit(this);
    m_pMax = new QLineEdit(this);
    m_pNames = new QPlainTextEdit(this);
    m_pNames->setFixedHeight(90);
    m_pDefault = new QLineEdit(this);
    form->addRow(QStringLiteral("Name:"), m_pName);
    form->addRow(QStringLiteral("Value type:"), m_pType);
    form->addRow(QStringLiteral("Minimum:"), m_pMin);
    form->addRow(QStringLiteral("Maximum:"), m_pMax);
    form->addRow(QStringLiteral("Values:"), m_pNames);
    form->addRow(QStringLiteral("Default:"), m_pDefault);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAttrDefDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAttrDefDlg::reject);
    connect(m_pType, &QComboBox::currentIndexChanged, this, &CAttrDefDlg::UpdateBoxes);
    // A box the type has no use for looks it: the window's background.
    QPalette look = palette();
    look.setColor(QPalette::Disabled, QPalette::Base, look.color(QPalette::Window));
    setPalette(look);
    UpdateBoxes();
}

void CAttrDefDlg::Load(const kestrel::CDBCFileOperate& db, kestrel::EAttrObject object, int index,
                       const kestrel::CAttrDefInput& input) {
    m_pDatabase = &db;
    m_object = object;
    m_nIndex = index;
    // The object's value picks one of these four captions after it is clamped into 0..3.
    const char* kinds[] = {"the Network", "Nodes", "Messages", "Signals"};
    setWindowTitle(QStringLiteral("Attribute Definition for %1")
                       .arg(QLatin1String(kinds[std::clamp<int>(object, 0, 3)])));
    m_pName->setText(FromCore(input.m_szName));
    // Selects the entry whose type matches; if none matches, the box keeps the type it already
    // showed.
    for (int i = 0; i < 5; ++i) {
        if (kTypes[i] == input.m_nValueType) m_pType->setCurrentIndex(i);
    }
    m_pMin->setText(FromCore(input.m_szMin));
    m_pMax->setText(FromCore(input.m_szMax));
    QStringList names;
    for (const std::string& name : input.m_vecEnumNames) {
        names << FromCore(name);
    }
    m_pNames->setPlainText(names.join(QLatin1Char('\n')));
    m_pDefault->setText(FromCore(input.m_szDefault));
    // Called directly because setCurrentIndex emits currentIndexChanged only when the index
    // changes, so loading the same type again would not update the boxes.
    UpdateBoxes();
}

kestrel::CAttrDefInput CAttrDefDlg::Input() const {
    kestrel::CAttrDefInput input;
    input.m_szName = ToCore(m_pName->text().trimmed());
    // currentIndex is -1 on an empty box; max keeps the kTypes index at 0 or above.
    input.m_nValueType = kTypes[std::max(0, m_pType->currentIndex())];
    input.m_szMin = ToCore(m_pMin->text());
    input.m_szMax = ToCore(m_pMax->text());
    // Value names are read only for ENUM: one per line, trimmed, with blank lines dropped, so the
    // lines "ON", "" and "  OFF " give {"ON", "OFF"}.
    if (input.m_nValueType == kestrel::kAttrEnum) {
        for (const QString& line : m_pNames->toPlainText().split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty()) input.m_vecEnumNames.push_back(ToCore(line.trimmed()));
        }
    }
    input.m_szDefault = ToCore(m_pDefault->text());
    return input;
}

void CAttrDefDlg::UpdateBoxes() {
    // Minimum and Maximum are enabled only for INT, HEX and FLOAT, and the value names only for
    // ENUM; the palette set in the constructor gives disabled boxes the window's look.
    const int type = kTypes[std::max(0, m_pType->currentIndex())];
    const bool ranged =
        type == kestrel::kAttrInt || type == kestrel::kAttrHex || type == kestrel::kAttrFloat;
    m_pMin->setEnabled(ranged);
    m_pMax->setEnabled(ranged);
    m_pNames->setEnabled(type == kestrel::kAttrEnum);
    m_pNames->setPlaceholderText(
        type == kestrel::kAttrEnum ? QStringLiteral("One value name a line") : QString());
}

void CAttrDefDlg::accept() {
    // Without a Load there is no database to check against, so OK does nothing and the dialog
    // stays open.
    if (m_pDatabase == nullptr) {
        return;
    }
    // Each typed text is checked against the code page first; the first refusal is shown and the
    // dialog stays open.
    for (const QString& typed : {m_pName->text(), m_pNames->toPlainText(), m_pDefault->text()}) {
        if (const QString why = CodePageRefusal(typed); !why.isEmpty()) {
            ShowMessageBox(this, why, {}, EBoxIcon::kWarning);
            return;
        }
    }
    kestrel::CAttrRecord def;
    // The core builds the record from Input() against the database, object and index; a non-empty
    // string is its refusal.
    const std::string refusal =
        kestrel::BuildAttrDefinition(*m_pDatabase, m_object, m_nIndex, Input(), def);
    if (!refusal.empty()) {
        ShowMessageBox(this, FromCore(refusal), {}, EBoxIcon::kWarning);
        return;
    }
    if (m_check) {
        if (const QString why = m_check(def); !why.isEmpty()) {
            ShowMessageBox(this, why, {}, EBoxIcon::kWarning);
            return;
        }
    }
    // m_definition changes only here, after every check has passed, so after a refused or
    // cancelled dialog Definition() still holds its earlier value.
    m_definition = std::move(def);
    QDialog::accept();
}

void SetAttrDialogRunner(AttrDialogRunner runner) {
    Runner() = std::move(runner);
}

int RunAttrDialog(QDialog& dialog) {
    if (Runner()) {
        // A runner that is set answers in place of exec(), and its return value is passed on as
        // the dialog's result.
        return Runner()(dialog);
    }
    return dialog.exec();
}

// ---------------------------------------------------------------- list actions

CAttrDefinitionActions::CAttrDefinitionActions(QTreeWidget* list, kestrel::EAttrObject object)
    : QObject(list), m_pList(list), m_object(object) {
    // ActionsContextMenu builds the list's context menu from the actions added to the list below.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    m_pAdd = new QAction(QStringLiteral("Add Definition..."), list);
    m_pEdit = new QAction(QStringLiteral("Edit Definition..."), list);
    m_pDelete = new QAction(QStringLiteral("Delete Definition"), list);
    m_pDelete->setShortcut(Qt::Key_Delete);
    // WidgetShortcut: the Delete key triggers only while the list itself has focus.
    m_pDelete->setShortcutContext(Qt::WidgetShortcut);
    list->addAction(m_pAdd);
    list->addAction(m_pEdit);
    list->addAction(m_pDelete);
    connect(m_pAdd, &QAction::triggered, this, [this] { emit EditRequested(m_object, -1); });
    connect(m_pEdit, &QAction::triggered, this, [this] {
        if (const int index = CurrentIndex(); index >= 0) emit EditRequested(m_object, index);
    });
    connect(m_pDelete, &QAction::triggered, this, [this] {
        if (const int index = CurrentIndex(); index >= 0) emit DeleteRequested(m_object, index);
    });
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] {
        // The value lists edit the value on a double-click; the definition
        // lists the definition.
        if (m_object != kestrel::kAttrNetwork) {
            if (const int index = CurrentIndex(); index >= 0) emit EditRequested(m_object, index);
        }
    });
}

int CAttrDefinitionActions::CurrentIndex() const {
    const QTreeWidgetItem* row = m_pList->currentItem();
    // The index comes from the row's kAttrRecordRole; with no current row the result is -1, and
    // the callers then send nothing.
    return row != nullptr ? row->data(0, kAttrRecordRole).toInt() : -1;
}

}  // namespace kestrel::ui
