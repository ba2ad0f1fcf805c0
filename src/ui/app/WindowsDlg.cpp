/*
 * Builds the Window menu's "Windows" dialog over the main frame's MDI area: a multi-selection list
 * of the visible child frames, each item carrying a pointer to its frame, plus buttons that act on
 * the selection. Refresh rebuilds the list and preselects the active frame. UpdateButtons runs on
 * every selection change. Activate switches to one frame and closes the dialog, while Save and
 * Close act on every selected frame and then call Refresh, so the list follows the windows that
 * remain.
 */
#include "ui/app/WindowsDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/app/ChildFrame.h"
#include "ui/app/Kestrel2App.h"
#include "ui/app/MainFrame.h"
#include "ui/document/Kestrel2Doc.h"

namespace kestrel::ui {

namespace {

// Keeps only sub-windows that are CChildFrame objects and not hidden, in the MDI area's own order;
// other sub-window types never reach the list.
QList<CChildFrame*> OpenFrames(QMdiArea* area) {
    QList<CChildFrame*> frames;
    for (QMdiSubWindow* window : area->subWindowList()) {
        auto* frame = qobject_cast<CChildFrame*>(window);
        if (frame != nullptr && !frame->isHidden()) {
            frames.append(frame);
        }
    }
    return frames;
}

CChildFrame* FrameOf(const QListWidgetItem* item) {
    // Reads back the frame pointer that Refresh stored under Qt::UserRole; yields null when the
    // stored object is not a CChildFrame.
    return qobject_cast<CChildFrame*>(item->data(Qt::UserRole).value<QObject*>());
}

}  // namespace

CWindowsDlg::CWindowsDlg(CMainFrame* frame) : QDialog(frame), m_pFrame(frame) {
    setWindowTitle(QStringLiteral("Windows"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* label = new QLabel(QStringLiteral("&Select window:"), this);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("WindowList"));
    // Extended selection lets Save and Close work on several windows at once, while UpdateButtons
    // enables Activate only for exactly one.
    m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The buddy makes the label's &S mnemonic move focus to the list.
    label->setBuddy(m_pList);

    m_pActivate = new QPushButton(QStringLiteral("&Activate"), this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    m_pSave = new QPushButton(QStringLiteral("&Save"), this);
    m_pClose = new QPushButton(QStringLiteral("&Close Window(s)"), this);
    m_pActivate->setObjectName(QStringLiteral("ActivateButton"));
    m_pSave->setObjectName(QStringLiteral("SaveButton"));
    m_pClose->setObjectName(QStringLiteral("CloseButton"));
    ok->setDefault(true);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_pActivate);
    buttons->addWidget(ok);
    buttons->addWidget(m_pSave);
    buttons->addWidget(m_pClose);
    buttons->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(label);
    left->addWidget(m_pList, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    resize(460, 260);

    connect(m_pActivate, &QPushButton::clicked, this, &CWindowsDlg::OnActivate);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_pSave, &QPushButton::clicked, this, &CWindowsDlg::OnSave);
    connect(m_pClose, &QPushButton::clicked, this, &CWindowsDlg::OnCloseWindows);
    connect(m_pList, &QListWidget::itemSelectionChanged, this, &CWindowsDlg::UpdateButtons);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &CWindowsDlg::OnActivate);
    // Filling the list here means the dialog opens with the current windows and with buttons
    // already matching the preselected item.
    Refresh();
}

void CWindowsDlg::Refresh() {
    // The list is rebuilt from scratch each time, so stale items for closed frames vanish along
    // with their stored pointers.
    m_pList->clear();
    for (CChildFrame* frame : OpenFrames(m_pFrame->MdiArea())) {
        auto* item = new QListWidgetItem(ShownTitle(frame), m_pList);
        item->setData(Qt::UserRole, QVariant::fromValue<QObject*>(frame));
        QString path;
        if (CKestrel2Doc* doc = frame->GetActiveDocument()) {
            path = doc->PathName();
        }
        // Frames without an active document get an empty tooltip.
        item->setToolTip(path);
        // Selecting and making current the active frame means Activate starts enabled whenever an
        // active child frame exists.
        if (frame == m_pFrame->ActiveChildFrame()) {
            item->setSelected(true);
            m_pList->setCurrentItem(item);
        }
    }
    UpdateButtons();
}

void CWindowsDlg::UpdateButtons() {
    const int selected = static_cast<int>(m_pList->selectedItems().size());
    m_pActivate->setEnabled(selected == 1);
    m_pSave->setEnabled(selected > 0);
    m_pClose->setEnabled(selected > 0);
}

void CWindowsDlg::OnActivate() {
    const QList<QListWidgetItem*> selected = m_pList->selectedItems();
    // Double-clicks also arrive here; with zero or several items selected the dialog stays open
    // and nothing happens.
    if (selected.size() != 1) {
        return;
    }
    if (CChildFrame* frame = FrameOf(selected.constFirst())) {
        m_pFrame->ActivateChildFrame(frame);
    }
    // The dialog is accepted even when the item's frame could not be recovered.
    accept();
}

void CWindowsDlg::OnSave() {
    QList<CKestrel2Doc*> docs;
    for (QListWidgetItem* item : m_pList->selectedItems()) {
        if (CChildFrame* frame = FrameOf(item)) {
            // Several frames can show one document; the contains check saves each document once,
            // e.g. two frames over one file give one save.
            if (CKestrel2Doc* doc = frame->GetActiveDocument(); doc && !docs.contains(doc)) {
                docs.append(doc);
            }
        }
    }
    for (CKestrel2Doc* doc : docs) {
        if (CKestrel2App* app = CKestrel2App::Instance()) app->SaveDocument(doc, false);
    }
    // Rebuilding reads titles and tooltip paths again after the save.
    Refresh();
}

void CWindowsDlg::OnCloseWindows() {
    // Pointers are gathered before any close, and QPointer becomes null if a frame object is
    // deleted while earlier ones close, so later entries are skipped instead of dereferenced.
    QList<QPointer<CChildFrame>> frames;
    for (QListWidgetItem* item : m_pList->selectedItems()) {
        frames.append(FrameOf(item));
    }
    for (const QPointer<CChildFrame>& frame : frames) {
        if (frame) {
            frame->close();
        }
    }
    // Frames that refused to close are still visible, so OpenFrames lists them again.
    Refresh();
}

}  // namespace kestrel::ui
