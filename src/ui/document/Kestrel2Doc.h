#pragma once
// CKestrel2Doc: one open database, its undo stack and its selection. Opening
// runs the window-free open steps (read, layout check, keys); saving runs the
// writer through SaveDatabase. Every selection goes through SelectElement, the
// one selection step, and every change through the edit step. The document
// knows no window: what changed is told only through its Qt signals, which
// the diagram and the panes bound to the document connect to.

#include <QObject>
#include <QString>
#include <QUndoStack>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/document/DocumentCore.h"
#include "core/layout/Diagram.h"
#include "core/model/Database.h"
#include "core/writer/KeepLayout.h"
#include "ui/document/BoxMessageSink.h"
#include "ui/document/DocumentPane.h"

namespace kestrel::ui {

// Who a selection reaches besides the display states and the diagram.
enum class ESelectScope {
    kEverywhere,   // every pane but the sender follows
    kPicked,       // as kEverywhere, and the property grid comes to the front
                   // of its tab group (a pick in the tree, an element added
                   // or edited by a command)
    kDiagramOnly,  // only the display states and the diagram change
};

class CEditCommand;

class CKestrel2Doc : public QObject, public kestrel::IKeyObserver {
    Q_OBJECT
  public:
    explicit CKestrel2Doc(QObject* parent = nullptr);
    ~CKestrel2Doc() override;

    // File New: the database stays empty.
    bool OnNewDocument();
    // Reads the file at path. The reader's and the layout check's messages are
    // shown as boxes in order; a file that cannot be read gets a box of its
    // own. Returns false when the document is to be discarded.
    bool OnOpenDocument(const QString& path);
    // OnOpenDocument reads with the tolerant reader at once (kestrel --tolerant).
    void SetOpenTolerant(bool tolerant) { m_bOpenTolerant = tolerant; }
    // Writes the database to path (the document's name stays).
    // Returns false when nothing was written: a write failure is shown as a
    // box, and LastSaveError() says why (also when there was nothing to save).
    bool OnSaveDocument(const QString& path);
    const QString& LastSaveError() const { return m_strLastSaveError; }

    // Full path of the file, empty for a new document.
    const QString& PathName() const { return m_strPathName; }
    void SetPathName(const QString& path);
    // The name shown in captions: the file name, or "Kestrel<n>" when new.
    const QString& Title() const { return m_strTitle; }
    void SetTitle(const QString& title);

    kestrel::ESaveResult LastSaveResult() const { return m_lastSaveResult; }

    // Key changes of the database: emits KeysChanged.
    void OnKeysChanged(const kestrel::CKeyMap& oldToNew) override;

    // The selection step. Puts the element of key (0: none) in the selected
    // display state, the rest in their normal states, then tells the diagram
    // (SelectionChanged) and, with kEverywhere and kPicked, the panes
    // (PanesSelect, which names sender so that the selecting pane can skip
    // its own notice); kPicked then asks for the property grid
    // (PropertiesToFront). A key that names no element selects nothing.
    void SelectElement(uint32_t key, const IDocumentPane* sender = nullptr,
                       ESelectScope scope = ESelectScope::kEverywhere);
    // Key of the selected element, 0 when none.
    uint32_t SelectedKey() const { return m_nSelectedKey; }

    // Tells the diagram and the panes what an edit changed (DatabaseChanged).
    void NotifyChanged(EDatabaseChange change, uint32_t key);

    // The edit step (see EditStep.h): checks the command, shows its refusal
    // or runs it on the undo stack. Returns true when the change was made.
    bool PushEdit(std::unique_ptr<CEditCommand> command);
    // Several edits as one step of the undo stack, named text: each is checked
    // before any runs; a refusal shows its box and nothing changes. Commands
    // that would change nothing are left out. True when a change was made.
    bool PushEdits(std::vector<std::unique_ptr<CEditCommand>> commands, const QString& text);
    QUndoStack* UndoStack() { return &m_undoStack; }
    // Changed since it was opened, created or last saved (the undo stack is
    // away from its clean state).
    bool IsModified() const { return !m_undoStack.isClean(); }
    // The diagram's layout pass over the whole database (after a load and
    // after edits that move elements); emits LayoutChanged. After an edit,
    // changed are the messages whose signals' labels or list the edit
    // changed: the label rows of the others are taken from the last pass.
    void RunLayoutPass();
    void RunLayoutPass(const std::vector<const kestrel::CMSGData*>& changed);

    kestrel::CDBCFileOperate m_database;
    // The bytes of the file the document was read from, for saves that keep its layout.
    kestrel::CKeptLayout m_keptLayout;
    // Geometry and display states of the bus diagram of this database.
    kestrel::CDiagramLayout m_diagram;

  signals:
    void TitleChanged();
    // After every selection step: the diagram repaints what changed.
    void SelectionChanged(uint32_t key);
    // After a selection step that reaches every pane; sender made it.
    void PanesSelect(uint32_t key, const kestrel::ui::IDocumentPane* sender);
    // After a selection step with kPicked: the frame brings the property grid
    // in front of the panes it shares a tab group with.
    void PropertiesToFront();
    // After a file was read into the database (its elements have their keys).
    void Loaded();
    // After every NotifyChanged.
    void DatabaseChanged(kestrel::ui::EDatabaseChange change, uint32_t key);
    // The modified state changed (an edit, an undo back to the saved state, a save).
    void ModifiedChanged(bool modified);
    // Elements were renumbered (old key -> new key, 0 for one taken out); for
    // holders of keys that follow this document whether it is active or not.
    void KeysChanged(const kestrel::CKeyMap& oldToNew);
    // After every layout pass: the diagram takes the new canvas.
    void LayoutChanged();

  private:
    // Sets the display states for a selection of element (may be null).
    void ApplyDisplayStates(kestrel::CDBCElementBase* element);

    uint32_t m_nSelectedKey = 0;
    QString m_strPathName;
    QString m_strTitle;
    CBoxMessageSink m_sink;
    bool m_bOpenTolerant = false;
    kestrel::ESaveResult m_lastSaveResult = kestrel::ESaveResult::kSaved;
    QString m_strLastSaveError;
    // Declared last: its commands go before the database they refer to.
    QUndoStack m_undoStack;
};

// The file-name filter and extension of Kestrel documents.
QString DocumentFilter();       // "Kestrel Files (*.dbc)"
QString DocumentExtension();    // ".dbc"
QString DocumentOpenFilters();  // the filter, then all files

}  // namespace kestrel::ui
