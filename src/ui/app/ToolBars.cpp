/*
 * Builds and keeps the main window's toolbars: the standard bar, with a fixed button list in which
 * single buttons can be hidden, and up to kMaxUserToolBars user-defined bars, each with its own
 * command list and optional button images cut from a strip file. Commands are looked up by id
 * through the actionOf callback, so the bars show the window's own actions. Each change rebuilds
 * the affected bar and then calls Save, which rewrites the whole toolbar settings group. Load
 * reads that group back; it needs CreateStandardToolBar to have run first, because it rebuilds
 * m_pToolBar.
 */
#include "ui/app/ToolBars.h"

#include <QAction>
#include <QFileInfo>
#include <QIcon>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QSettings>
#include <QToolBar>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "ui/platform/Commands.h"
#include "ui/platform/Settings.h"

namespace kestrel::ui {

namespace {

constexpr qint64 kMaxUserImagesBytes = 819200;
constexpr int kUserImageWidth = 16;

// A 0 entry marks a separator between button groups rather than a command.
const QList<int> kStandardButtons = {
    ID_FILE_NEW,   ID_FILE_OPEN, ID_FILE_SAVE,    0,
    ID_EDIT_CUT,   ID_EDIT_COPY, ID_EDIT_PASTE,   0,
    ID_FILE_PRINT, ID_APP_ABOUT, ID_ZOOM_IN_MODE, ID_ZOOM_OUT_MODE,
    ID_ZOOM_FIT,
};

// Lists of numbers are kept as one text, "57600,57601".
QList<int> ReadIntList(const QSettings& settings, const QString& key) {
    // Parts that do not parse are dropped, so "1, x,3" gives [1, 3], and a missing key gives an
    // empty list.
    QList<int> values;
    for (const QString& part : settings.value(key).toString().split(u',', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int value = part.trimmed().toInt(&ok);
        if (ok) {
            values.append(value);
        }
    }
    return values;
}

void WriteIntList(QSettings& settings, const QString& key, const QList<int>& values) {
    QStringList parts;
    for (const int value : values) {
        parts.append(QString::number(value));
    }
    settings.setValue(key, parts.join(u','));
}

}  // namespace

// Parented to the window, so it is deleted with it; the customize action goes into the drop-down
// of every bar built here.
CToolBars::CToolBars(QMainWindow* window, std::function<QAction*(int)> actionOf, QAction* customize)
    : QObject(window),
      m_pWindow(window),
      m_actionOf(std::move(actionOf)),
      m_pCustomize(customize) {}

CToolBars::~CToolBars() = default;

QAction* CToolBars::Action(int id) const {
    return m_actionOf ? m_actionOf(id) : nullptr;
}

QList<int> CToolBars::StandardButtons() const {
    return kStandardButtons;
}

// A fixed set of ids; SetUserToolBarCommands does not check against it, only that the window has
// an action for each id.
QList<int> CToolBars::CustomizableCommands() const {
    return {ID_FILE_NEW,
            ID_FILE_OPEN,
            ID_FILE_CLOSE,
            ID_FILE_SAVE,
            ID_FILE_SAVE_AS,
            ID_FILE_PRINT,
            ID_FILE_PRINT_PREVIEW,
            ID_FILE_PRINT_SETUP,
            ID_EDIT_UNDO,
            ID_EDIT_CUT,
            ID_EDIT_COPY,
            ID_EDIT_PASTE,
            ID_WINDOW_NEW,
            ID_WINDOW_MANAGER,
            ID_APP_ABOUT,
            ID_ZOOM_IN_MODE,
            ID_ZOOM_OUT_MODE,
            ID_ZOOM_FIT,
            ID_APP_EXIT};
}

void CToolBars::CreateStandardToolBar() {
    m_pToolBar = new QToolBar(QStringLiteral("Standard"), m_pWindow);
    m_pToolBar->setObjectName(QStringLiteral("Standard"));
    m_pToolBar->setIconSize(QSize(16, 16));
    m_pToolBar->setContentsMargins(1, 1, 1, 1);
    m_pToolBar->setMovable(true);
    m_pWindow->addToolBar(Qt::TopToolBarArea, m_pToolBar);
    RebuildStandardToolBar();
}

// clear() on a rebuild takes the button away, so every rebuild appends it again as the bar's last
// item; the style sheet hides the menu indicator, leaving just the arrow.
void CToolBars::AddCustomizeButton(QToolBar* bar) {
    auto* button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("CustomizeButton"));
    button->setArrowType(Qt::DownArrow);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolTip(QStringLiteral("Customize..."));
    button->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    button->setMaximumWidth(14);
    auto* menu = new QMenu(button);
    menu->addAction(m_pCustomize);
    button->setMenu(menu);
    bar->addWidget(button);
}

void CToolBars::RebuildStandardToolBar() {
    m_pToolBar->clear();
    // Starting as true drops a leading separator, and it collapses separators whose buttons are
    // all hidden: with Cut, Copy and Paste hidden, a single separator stays between Save and
    // Print.
    bool lastWasSeparator = true;
    for (const int id : kStandardButtons) {
        if (id == 0) {
            if (!lastWasSeparator) {
                m_pToolBar->addSeparator();
                lastWasSeparator = true;
            }
        } else if (!m_hiddenStandardButtons.contains(id)) {
            m_pToolBar->addAction(Action(id));
            lastWasSeparator = false;
        }
    }
    AddCustomizeButton(m_pToolBar);
}

void CToolBars::SetStandardButtonVisible(int id, bool visible) {
    // Ids not on the standard bar, separators and calls that change nothing return without a
    // rebuild or a save.
    if (!kStandardButtons.contains(id) || id == 0 || visible == IsStandardButtonVisible(id)) {
        return;
    }
    if (visible) {
        m_hiddenStandardButtons.removeAll(id);
    } else {
        m_hiddenStandardButtons.append(id);
    }
    RebuildStandardToolBar();
    Save();
}

void CToolBars::ResetStandardToolBar() {
    m_hiddenStandardButtons.clear();
    RebuildStandardToolBar();
    Save();
}

QList<QToolBar*> CToolBars::UserToolBars() const {
    QList<QToolBar*> bars;
    for (const CUserToolBar& entry : m_userToolBars) {
        bars.append(entry.m_pBar);
    }
    return bars;
}

// The pointer points into m_userToolBars and is valid only until that list changes.
CToolBars::CUserToolBar* CToolBars::FindUserToolBar(const QToolBar* bar) {
    for (CUserToolBar& entry : m_userToolBars) {
        if (entry.m_pBar == bar) {
            return &entry;
        }
    }
    return nullptr;
}

const CToolBars::CUserToolBar* CToolBars::FindUserToolBar(const QToolBar* bar) const {
    for (const CUserToolBar& entry : m_userToolBars) {
        if (entry.m_pBar == bar) {
            return &entry;
        }
    }
    return nullptr;
}

QToolBar* CToolBars::CreateUserToolBar(const QString& name) {
    // The first free number of the user range.
    int id = 0;
    // Ids freed by deleted bars are taken again, lowest first.
    for (int candidate = ID_TOOLS_USER_FIRST; candidate <= ID_TOOLS_USER_LAST; ++candidate) {
        const bool used =
            std::any_of(m_userToolBars.begin(), m_userToolBars.end(),
                        [candidate](const CUserToolBar& e) { return e.m_nId == candidate; });
        if (!used) {
            id = candidate;
            break;
        }
    }
    // Returns null when the id range is used up or the bar count has reached its limit.
    if (id == 0 || m_userToolBars.size() >= kMaxUserToolBars) {
        return nullptr;
    }
    const QString title =
        name.isEmpty() ? QStringLiteral("Custom %1").arg(id - ID_TOOLS_USER_FIRST + 1) : name;
    auto* bar = new QToolBar(title, m_pWindow);
    bar->setObjectName(QStringLiteral("UserToolBar%1").arg(id));
    bar->setIconSize(QSize(16, 16));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pWindow->addToolBar(Qt::TopToolBarArea, bar);
    bar->show();
    CUserToolBar entry;
    entry.m_pBar = bar;
    entry.m_nId = id;
    m_userToolBars.append(entry);
    RebuildUserToolBar(m_userToolBars.last());
    Save();
    emit UserToolBarsChanged();
    return bar;
}

// Only bars kept here are removed; any other bar, the standard one included, returns false.
// deleteLater lets pending events reach the bar before it goes.
bool CToolBars::DeleteUserToolBar(QToolBar* bar) {
    for (int i = 0; i < m_userToolBars.size(); ++i) {
        if (m_userToolBars.at(i).m_pBar == bar) {
            m_userToolBars.removeAt(i);
            m_pWindow->removeToolBar(bar);
            bar->deleteLater();
            Save();
            emit UserToolBarsChanged();
            return true;
        }
    }
    return false;
}

void CToolBars::RenameUserToolBar(QToolBar* bar, const QString& name) {
    // Blank names are ignored; the window title is the name Save stores.
    if (FindUserToolBar(bar) != nullptr && !name.trimmed().isEmpty()) {
        bar->setWindowTitle(name.trimmed());
        Save();
        emit UserToolBarsChanged();
    }
}

QList<int> CToolBars::UserToolBarCommands(const QToolBar* bar) const {
    const CUserToolBar* entry = FindUserToolBar(bar);
    return entry != nullptr ? entry->m_commands : QList<int>();
}

void CToolBars::SetUserToolBarCommands(QToolBar* bar, const QList<int>& commands) {
    CUserToolBar* entry = FindUserToolBar(bar);
    if (entry == nullptr) {
        return;
    }
    // Keeps the given order but drops ids with no action and repeated ids.
    entry->m_commands.clear();
    for (const int id : commands) {
        if (Action(id) != nullptr && !entry->m_commands.contains(id)) {
            entry->m_commands.append(id);
        }
    }
    RebuildUserToolBar(*entry);
    Save();
}

int CToolBars::UserButtonImage(const QToolBar* bar, int id) const {
    const CUserToolBar* entry = FindUserToolBar(bar);
    return entry != nullptr ? entry->m_images.value(id, -1) : -1;
}

void CToolBars::SetUserButtonImage(QToolBar* bar, int id, int imageIndex) {
    CUserToolBar* entry = FindUserToolBar(bar);
    if (entry == nullptr) {
        return;
    }
    // An index outside the loaded images, such as -1, removes the image, so the button shows the
    // command's own action again.
    if (imageIndex < 0 || imageIndex >= m_userImages.size()) {
        entry->m_images.remove(id);
    } else {
        entry->m_images.insert(id, imageIndex);
    }
    RebuildUserToolBar(*entry);
    Save();
}

void CToolBars::RebuildUserToolBar(CUserToolBar& entry) {
    QToolBar* bar = entry.m_pBar;
    // Buttons with a user image are actions of their own that forward to the
    // command; the others are the command's action itself.
    const QList<QAction*> old = bar->actions();
    bar->clear();
    for (QAction* action : old) {
        // Only the proxies are parented to the bar; the command actions belong to the window and
        // must not be deleted here.
        if (action->parent() == bar) {
            action->deleteLater();
        }
    }
    for (const int id : entry.m_commands) {
        QAction* command = Action(id);
        const int image = entry.m_images.value(id, -1);
        // An image index that is out of range after the strip changed falls back to the plain
        // command, so Load can run before LoadUserImages.
        if (image < 0 || image >= m_userImages.size()) {
            bar->addAction(command);
            continue;
        }
        auto* proxy =
            new QAction(QIcon(QPixmap::fromImage(m_userImages.at(image))), command->text(), bar);
        proxy->setToolTip(command->toolTip());
        proxy->setStatusTip(command->statusTip());
        proxy->setEnabled(command->isEnabled());
        proxy->setData(id);
        // The proxy follows the command's enabled state and forwards clicks to it; both
        // connections end when the proxy is deleted.
        connect(command, &QAction::changed, proxy,
                [proxy, command] { proxy->setEnabled(command->isEnabled()); });
        connect(proxy, &QAction::triggered, command, &QAction::trigger);
        bar->addAction(proxy);
    }
    AddCustomizeButton(bar);
}

bool CToolBars::LoadUserImages(const QString& path) {
    // Cleared first, so any failure leaves no user images.
    m_userImages.clear();
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || info.size() > kMaxUserImagesBytes) {
        return false;
    }
    const QImage strip(path);
    if (strip.isNull() || strip.width() < kUserImageWidth) {
        return false;
    }
    // Light grey (192,192,192) is the strip's transparent colour.
    QImage argb = strip.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = qRgb(192, 192, 192);
    for (int y = 0; y < argb.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(argb.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Only the RGB part is compared; matching pixels become 0, fully transparent.
            if ((line[x] & 0x00FFFFFFu) == (key & 0x00FFFFFFu)) {
                line[x] = 0;
            }
        }
    }
    // The strip is cut into 16-pixel columns and leftover columns are ignored: a width of 50 gives
    // three images, at x 0, 16 and 32.
    for (int x = 0; x + kUserImageWidth <= argb.width(); x += kUserImageWidth) {
        m_userImages.append(argb.copy(x, 0, kUserImageWidth, argb.height()));
    }
    return !m_userImages.isEmpty();
}

void CToolBars::Load() {
    auto settings = OpenSettings();
    settings->beginGroup(QString::fromLatin1(kKeyToolbars));
    m_hiddenStandardButtons.clear();
    for (const int id : ReadIntList(*settings, QStringLiteral("StandardHidden"))) {
        if (kStandardButtons.contains(id) && id != 0) {
            m_hiddenStandardButtons.append(id);
        }
    }
    RebuildStandardToolBar();
    const int count = settings->beginReadArray(QStringLiteral("User"));
    QList<CUserToolBar> wanted;
    // At most kMaxUserToolBars entries are read; entries with an id outside the user range are
    // skipped.
    for (int i = 0; i < count && i < kMaxUserToolBars; ++i) {
        settings->setArrayIndex(i);
        CUserToolBar entry;
        entry.m_nId = settings->value(QStringLiteral("Id")).toInt();
        const QString name = settings->value(QStringLiteral("Name")).toString();
        if (entry.m_nId < ID_TOOLS_USER_FIRST || entry.m_nId > ID_TOOLS_USER_LAST) {
            continue;
        }
        for (const int id : ReadIntList(*settings, QStringLiteral("Commands"))) {
            if (Action(id) != nullptr && !entry.m_commands.contains(id)) {
                entry.m_commands.append(id);
            }
        }
        // Pairs of command and image index.
        const QList<int> images = ReadIntList(*settings, QStringLiteral("Images"));
        // A trailing odd number is ignored: "a,b,c" gives only the pair a with image b.
        for (int k = 0; k + 1 < images.size(); k += 2) {
            entry.m_images.insert(images.at(k), images.at(k + 1));
        }
        auto* bar = new QToolBar(name.isEmpty() ? QStringLiteral("Custom") : name, m_pWindow);
        bar->setObjectName(QStringLiteral("UserToolBar%1").arg(entry.m_nId));
        bar->setIconSize(QSize(16, 16));
        m_pWindow->addToolBar(Qt::TopToolBarArea, bar);
        entry.m_pBar = bar;
        m_userToolBars.append(entry);
        RebuildUserToolBar(m_userToolBars.last());
    }
    settings->endArray();
    settings->endGroup();
}

void CToolBars::Save() const {
    auto settings = OpenSettings();
    settings->beginGroup(QString::fromLatin1(kKeyToolbars));
    WriteIntList(*settings, QStringLiteral("StandardHidden"), m_hiddenStandardButtons);
    // The old array is removed first, so entries of deleted bars do not linger past the new,
    // smaller count.
    settings->remove(QStringLiteral("User"));
    settings->beginWriteArray(QStringLiteral("User"), static_cast<int>(m_userToolBars.size()));
    for (int i = 0; i < m_userToolBars.size(); ++i) {
        const CUserToolBar& entry = m_userToolBars.at(i);
        settings->setArrayIndex(i);
        settings->setValue(QStringLiteral("Id"), entry.m_nId);
        settings->setValue(QStringLiteral("Name"), entry.m_pBar->windowTitle());
        WriteIntList(*settings, QStringLiteral("Commands"), entry.m_commands);
        QList<int> images;
        // Written as flat command and image pairs, the form that Load reads back.
        for (auto it = entry.m_images.cbegin(); it != entry.m_images.cend(); ++it) {
            images << it.key() << it.value();
        }
        WriteIntList(*settings, QStringLiteral("Images"), images);
    }
    settings->endArray();
    settings->endGroup();
}

}  // namespace kestrel::ui
