/*
 * Implements the Customize dialog. Both pages list the standard toolbar first and then the user
 * toolbars. Each list or combo entry carries its QToolBar pointer under Qt::UserRole, and each
 * command item carries its command id. Refresh rebuilds both pages; it runs at construction and
 * whenever CToolBars reports that the user toolbars changed. While widgets are rebuilt, m_bFilling
 * makes the change handlers return at once, so filling does not write back to CToolBars. Every
 * edit goes straight to CToolBars; there is no apply or cancel step.
 */
#include "ui/app/CustomizeDlg.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include "ui/app/ToolBars.h"
#include "ui/platform/Commands.h"

namespace kestrel::ui {

namespace {

QToolBar* ToolBarOf(const QVariant& value) {
    // Entries store the toolbar as a QObject*; a value holding anything else gives null.
    return qobject_cast<QToolBar*>(value.value<QObject*>());
}

// Turns a menu text into a list label, e.g. "&New..." becomes "New". Removing a character shifts
// the next one to i, and the loop then passes it, which is how "&&" keeps one '&'.
QString PlainText(QString text) {
    text.remove(QStringLiteral("..."));
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'&') {
            text.remove(i, 1);  // "&&" keeps one '&'
        }
    }
    return text;
}

}  // namespace

CCustomizeDlg::CCustomizeDlg(CToolBars* toolBars, QWidget* parent)
    : QDialog(parent), m_pToolBars(toolBars) {
    setWindowTitle(QStringLiteral("Customize"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setModal(false);
    // Closing only hides the dialog, so the same instance, with its page and selections, can be
    // shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);

    m_pTabs = new QTabWidget(this);

    // Toolbars page.
    auto* toolbarsPage = new QWidget(m_pTabs);
    m_pToolBarList = new QListWidget(toolbarsPage);
    m_pToolBarList->setObjectName(QStringLiteral("ToolBarList"));
    m_pNew = new QPushButton(QStringLiteral("&New..."), toolbarsPage);
    m_pRename = new QPushButton(QStringLiteral("&Rename..."), toolbarsPage);
    m_pDelete = new QPushButton(QStringLiteral("&Delete"), toolbarsPage);
    m_pReset = new QPushButton(QStringLiteral("R&eset"), toolbarsPage);
    auto* toolbarButtons = new QVBoxLayout;
    for (QPushButton* button : {m_pNew, m_pRename, m_pDelete, m_pReset}) {
        toolbarButtons->addWidget(button);
    }
    toolbarButtons->addStretch(1);
    auto* toolbarsLayout = new QHBoxLayout(toolbarsPage);
    auto* listColumn = new QVBoxLayout;
    auto* toolbarsLabel = new QLabel(QStringLiteral("Toolb&ars:"), toolbarsPage);
    toolbarsLabel->setBuddy(m_pToolBarList);
    listColumn->addWidget(toolbarsLabel);
    listColumn->addWidget(m_pToolBarList, 1);
    toolbarsLayout->addLayout(listColumn, 1);
    toolbarsLayout->addLayout(toolbarButtons);
    m_pTabs->addTab(toolbarsPage, QStringLiteral("Toolbars"));

    // Commands page.
    auto* commandsPage = new QWidget(m_pTabs);
    m_pToolBarCombo = new QComboBox(commandsPage);
    m_pToolBarCombo->setObjectName(QStringLiteral("CommandToolBarCombo"));
    m_pCommandList = new QListWidget(commandsPage);
    m_pCommandList->setObjectName(QStringLiteral("CommandList"));
    m_pImageCombo = new QComboBox(commandsPage);
    m_pImageCombo->setObjectName(QStringLiteral("ImageCombo"));
    m_pImagesNote = new QLabel(commandsPage);
    m_pImagesNote->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("&Toolbar:"), m_pToolBarCombo);
    auto* commandsLayout = new QVBoxLayout(commandsPage);
    commandsLayout->addLayout(form);
    auto* buttonsLabel = new QLabel(QStringLiteral("&Buttons on the toolbar:"), commandsPage);
    buttonsLabel->setBuddy(m_pCommandList);
    commandsLayout->addWidget(buttonsLabel);
    commandsLayout->addWidget(m_pCommandList, 1);
    auto* imageForm = new QFormLayout;
    imageForm->addRow(QStringLiteral("Button &image:"), m_pImageCombo);
    commandsLayout->addLayout(imageForm);
    commandsLayout->addWidget(m_pImagesNote);
    m_pTabs->addTab(commandsPage, QStringLiteral("Commands"));

    auto* close = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button hides the dialog; nothing is undone, because every change has already been
    // applied.
    connect(close, &QDialogButtonBox::rejected, this, &QDialog::close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pTabs, 1);
    layout->addWidget(close);
    resize(480, 420);

    connect(m_pNew, &QPushButton::clicked, this, &CCustomizeDlg::OnNewToolBar);
    connect(m_pRename, &QPushButton::clicked, this, &CCustomizeDlg::OnRenameToolBar);
    connect(m_pDelete, &QPushButton::clicked, this, &CCustomizeDlg::OnDeleteToolBar);
    connect(m_pReset, &QPushButton::clicked, this, &CCustomizeDlg::OnResetToolBar);
    // Fires both for check-box toggles (show or hide) and for in-place renames.
    connect(m_pToolBarList, &QListWidget::itemChanged, this, &CCustomizeDlg::OnToolBarItemChanged);
    connect(m_pToolBarList, &QListWidget::currentRowChanged, this, &CCustomizeDlg::UpdateButtons);
    // Changes made while FillCommandPage rebuilds the combo are ignored by FillCommandList's
    // guard; FillCommandPage fills the list itself at its end.
    connect(m_pToolBarCombo, &QComboBox::currentIndexChanged, this,
            &CCustomizeDlg::FillCommandList);
    connect(m_pCommandList, &QListWidget::itemChanged, this, &CCustomizeDlg::OnCommandItemChanged);
    connect(m_pCommandList, &QListWidget::currentRowChanged, this,
            &CCustomizeDlg::UpdateImageCombo);
    connect(m_pImageCombo, &QComboBox::activated, this, &CCustomizeDlg::OnImageChosen);
    // Keeps both pages in step when toolbars are created, renamed or deleted elsewhere.
    connect(m_pToolBars, &CToolBars::UserToolBarsChanged, this, &CCustomizeDlg::Refresh);
    Refresh();
}

void CCustomizeDlg::Refresh() {
    FillToolBarList();
    FillCommandPage();
}

void CCustomizeDlg::FillToolBarList() {
    // The selection is kept by toolbar pointer, since the list is cleared and rebuilt; if that
    // toolbar is gone, the first row is chosen instead.
    QToolBar* selected = SelectedListToolBar();
    m_bFilling = true;
    m_pToolBarList->clear();
    QList<QToolBar*> bars{m_pToolBars->StandardToolBar()};
    bars.append(m_pToolBars->UserToolBars());
    for (QToolBar* bar : bars) {
        auto* item = new QListWidgetItem(bar->windowTitle(), m_pToolBarList);
        item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(bar));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
        // Only user toolbars can be renamed in place; the standard one stays non-editable.
        if (bar != m_pToolBars->StandardToolBar()) {
            flags |= Qt::ItemIsEditable;
        }
        item->setFlags(flags);
        // The check box mirrors whether the toolbar is hidden, not whether it is visible on
        // screen.
        item->setCheckState(bar->isHidden() ? Qt::Unchecked : Qt::Checked);
        if (bar == selected) {
            m_pToolBarList->setCurrentItem(item);
        }
    }
    if (m_pToolBarList->currentRow() < 0 && m_pToolBarList->count() > 0) {
        m_pToolBarList->setCurrentRow(0);
    }
    m_bFilling = false;
    // Called after the guard is cleared, so the buttons match the final selection.
    UpdateButtons();
}

void CCustomizeDlg::FillCommandPage() {
    // Remembers the combo's toolbar before clearing. When that toolbar is gone, the combo keeps
    // the first entry, which Qt selects on the first add: the standard toolbar.
    QToolBar* current = CommandToolBar();
    m_bFilling = true;
    m_pToolBarCombo->clear();
    QList<QToolBar*> bars{m_pToolBars->StandardToolBar()};
    bars.append(m_pToolBars->UserToolBars());
    for (QToolBar* bar : bars) {
        m_pToolBarCombo->addItem(bar->windowTitle(), QVariant::fromValue<QObject*>(bar));
        if (bar == current) {
            m_pToolBarCombo->setCurrentIndex(m_pToolBarCombo->count() - 1);
        }
    }
    // The note shows the number of user images; the same list supplies the image combo's entries.
    const int images = static_cast<int>(m_pToolBars->UserImages().size());
    m_pImagesNote->setText(images > 0
                               ? QStringLiteral("%1 user images from UserImages.bmp.").arg(images)
                               : QStringLiteral("No user images (UserImages.bmp)."));
    m_bFilling = false;
    FillCommandList();
}

QToolBar* CCustomizeDlg::SelectedListToolBar() const {
    const QListWidgetItem* item = m_pToolBarList->currentItem();
    return item != nullptr ? ToolBarOf(item->data(Qt::UserRole)) : nullptr;
}

QToolBar* CCustomizeDlg::CommandToolBar() const {
    return ToolBarOf(m_pToolBarCombo->currentData());
}

void CCustomizeDlg::FillCommandList() {
    // Returns while the combo is being refilled, so the list is built once, for the combo's final
    // toolbar.
    if (m_bFilling) {
        return;
    }
    QToolBar* bar = CommandToolBar();
    m_bFilling = true;
    m_pCommandList->clear();
    if (bar != nullptr) {
        const bool standard = bar == m_pToolBars->StandardToolBar();
        QList<int> commands;
        if (standard) {
            // The standard toolbar lists only its own button ids (zeros skipped), checked by
            // visibility. A user toolbar lists every customizable command, checked when it is on
            // the bar.
            for (const int id : m_pToolBars->StandardButtons()) {
                if (id != 0) {
                    commands.append(id);
                }
            }
        } else {
            commands = m_pToolBars->CustomizableCommands();
        }
        const QList<int> onBar = standard ? QList<int>() : m_pToolBars->UserToolBarCommands(bar);
        for (const int id : commands) {
            QAction* action = m_pToolBars->Action(id);
            auto* item =
                new QListWidgetItem(action->icon(), PlainText(action->text()), m_pCommandList);
            item->setData(Qt::UserRole, id);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            const bool shown =
                standard ? m_pToolBars->IsStandardButtonVisible(id) : onBar.contains(id);
            // setCheckState emits itemChanged here; m_bFilling keeps OnCommandItemChanged from
            // writing these states back.
            item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_bFilling = false;
    UpdateImageCombo();
}

// Rebuilds the image choices. Entry 0 has data -1 for the command's own image, and entry i + 1 has
// data i for user image i.
void CCustomizeDlg::UpdateImageCombo() {
    QToolBar* bar = CommandToolBar();
    const QListWidgetItem* item = m_pCommandList->currentItem();
    const bool user = bar != nullptr && bar != m_pToolBars->StandardToolBar();
    m_pImageCombo->clear();
    m_pImageCombo->addItem(QStringLiteral("(the command's own)"), -1);
    const QList<QImage>& images = m_pToolBars->UserImages();
    for (int i = 0; i < images.size(); ++i) {
        m_pImageCombo->addItem(QIcon(QPixmap::fromImage(images.at(i))),
                               QStringLiteral("User image %1").arg(i + 1), i);
    }
    // An image can be chosen only for a checked command on a user toolbar, and only when user
    // images exist.
    const bool enabled =
        user && item != nullptr && item->checkState() == Qt::Checked && !images.isEmpty();
    m_pImageCombo->setEnabled(enabled);
    if (enabled) {
        const int index = m_pToolBars->UserButtonImage(bar, item->data(Qt::UserRole).toInt());
        // The stored image index maps to its entry by adding one: -1 selects entry 0, and 2
        // selects "User image 3".
        m_pImageCombo->setCurrentIndex(index + 1);
    }
}

void CCustomizeDlg::OnToolBarItemChanged(QListWidgetItem* item) {
    if (m_bFilling) {
        return;
    }
    QToolBar* bar = ToolBarOf(item->data(Qt::UserRole));
    if (bar == nullptr) {
        return;
    }
    // Applies both possible edits. The check sets visibility, and a label that differs from the
    // title is taken as an in-place rename, which the standard toolbar never gets.
    bar->setVisible(item->checkState() == Qt::Checked);
    if (bar != m_pToolBars->StandardToolBar() && item->text() != bar->windowTitle()) {
        m_pToolBars->RenameUserToolBar(bar, item->text());
    }
}

void CCustomizeDlg::OnCommandItemChanged(QListWidgetItem* item) {
    if (m_bFilling) {
        return;
    }
    QToolBar* bar = CommandToolBar();
    const int id = item->data(Qt::UserRole).toInt();
    const bool checked = item->checkState() == Qt::Checked;
    // The standard toolbar keeps its buttons and only shows or hides them. A user toolbar's
    // command list is rewritten instead: a checked command is added at the end unless already
    // there, and an unchecked one is removed everywhere.
    if (bar == m_pToolBars->StandardToolBar()) {
        m_pToolBars->SetStandardButtonVisible(id, checked);
    } else if (bar != nullptr) {
        QList<int> commands = m_pToolBars->UserToolBarCommands(bar);
        if (checked && !commands.contains(id)) {
            commands.append(id);
        } else if (!checked) {
            commands.removeAll(id);
        }
        m_pToolBars->SetUserToolBarCommands(bar, commands);
    }
    // Checking or unchecking a command changes whether an image can be picked for it.
    UpdateImageCombo();
}

void CCustomizeDlg::OnImageChosen(int index) {
    QToolBar* bar = CommandToolBar();
    const QListWidgetItem* item = m_pCommandList->currentItem();
    if (bar == nullptr || item == nullptr || bar == m_pToolBars->StandardToolBar()) {
        return;
    }
    // The combo entry's data is passed on, so -1 means the command's own image.
    m_pToolBars->SetUserButtonImage(bar, item->data(Qt::UserRole).toInt(),
                                    m_pImageCombo->itemData(index).toInt());
}

void CCustomizeDlg::UpdateButtons() {
    QToolBar* bar = SelectedListToolBar();
    const bool user = bar != nullptr && bar != m_pToolBars->StandardToolBar();
    m_pRename->setEnabled(user);
    m_pDelete->setEnabled(user);
    m_pReset->setEnabled(bar == m_pToolBars->StandardToolBar());
    // Allows one user toolbar per id in the ID_TOOLS_USER_FIRST to ID_TOOLS_USER_LAST range, so
    // New turns off when the range is used up.
    m_pNew->setEnabled(m_pToolBars->UserToolBars().size() <
                       ID_TOOLS_USER_LAST - ID_TOOLS_USER_FIRST + 1);
}

void CCustomizeDlg::OnNewToolBar() {
    QToolBar* bar = m_pToolBars->CreateUserToolBar();
    // Creation can fail, for example when no id is left; the dialog is then left unchanged.
    if (bar == nullptr) {
        return;
    }
    Refresh();
    for (int i = 0; i < m_pToolBarList->count(); ++i) {
        QListWidgetItem* item = m_pToolBarList->item(i);
        if (ToolBarOf(item->data(Qt::UserRole)) == bar) {
            m_pToolBarList->setCurrentItem(item);
            // In-place editing starts only on a shown dialog, so a new toolbar is offered for
            // naming at once.
            if (isVisible()) {
                m_pToolBarList->editItem(item);
            }
        }
    }
}

void CCustomizeDlg::OnRenameToolBar() {
    if (QListWidgetItem* item = m_pToolBarList->currentItem();
        item != nullptr && (item->flags() & Qt::ItemIsEditable)) {
        m_pToolBarList->editItem(item);
    }
}

void CCustomizeDlg::OnDeleteToolBar() {
    QToolBar* bar = SelectedListToolBar();
    if (bar != nullptr && bar != m_pToolBars->StandardToolBar()) {
        m_pToolBars->DeleteUserToolBar(bar);
        // The toolbar is gone from CToolBars, so both pages are rebuilt and their selections fall
        // back as in the fill functions.
        Refresh();
    }
}

void CCustomizeDlg::OnResetToolBar() {
    if (SelectedListToolBar() == m_pToolBars->StandardToolBar()) {
        m_pToolBars->ResetStandardToolBar();
        // Reset changes only which standard buttons show, so only the command list is reloaded.
        FillCommandList();
    }
}

}  // namespace kestrel::ui
