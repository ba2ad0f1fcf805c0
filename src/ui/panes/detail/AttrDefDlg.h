#pragma once
// The attribute-definition dialog and the Add, Edit and Delete commands of
// the definition lists (the ATTRView page's three lists and the network's
// list on the PRJView page).

#include <QDialog>
#include <QObject>
#include <QString>
#include <functional>

#include "core/model/AttrEditing.h"

class QAction;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

namespace kestrel::ui {

// "Attribute Definition" (the title names the kind of element it is for):
// name, value type, range (INT, HEX, FLOAT) or value names (ENUM, one a line)
// and default. OK checks what was typed (BuildAttrDefinition, then the
// owner's check of the edit), refuses with one message box and stays open,
// or keeps the definition that Definition() hands back.
class CAttrDefDlg : public QDialog {
    Q_OBJECT
  public:
    explicit CAttrDefDlg(QWidget* parent = nullptr);

    // Fills the boxes; the definition replaces object's definition at index
    // (-1: a new one) in db, which is used for the checks.
    void Load(const kestrel::CDBCFileOperate& db, kestrel::EAttrObject object, int index,
              const kestrel::CAttrDefInput& input);
    kestrel::CAttrDefInput Input() const;
    // The owner's check of the definition OK would hand back (the values it
    // no longer allows): a refusal keeps the dialog open.
    void SetCheck(std::function<QString(const kestrel::CAttrRecord&)> check) {
        m_check = std::move(check);
    }
    const kestrel::CAttrRecord& Definition() const { return m_definition; }

    QLineEdit* NameEdit() const { return m_pName; }
    QComboBox* TypeBox() const { return m_pType; }
    QLineEdit* MinEdit() const { return m_pMin; }
    QLineEdit* MaxEdit() const { return m_pMax; }
    QPlainTextEdit* NamesEdit() const { return m_pNames; }
    QLineEdit* DefaultEdit() const { return m_pDefault; }

    void accept() override;

  private:
    void UpdateBoxes();

    const kestrel::CDBCFileOperate* m_pDatabase = nullptr;
    kestrel::EAttrObject m_object = kestrel::kAttrNetwork;
    int m_nIndex = -1;
    kestrel::CAttrRecord m_definition;
    std::function<QString(const kestrel::CAttrRecord&)> m_check;
    QLineEdit* m_pName = nullptr;
    QComboBox* m_pType = nullptr;
    QLineEdit* m_pMin = nullptr;
    QLineEdit* m_pMax = nullptr;
    QPlainTextEdit* m_pNames = nullptr;
    QLineEdit* m_pDefault = nullptr;
};

// How the dialog is run: QDialog::exec() unless replaced (tests fill and
// answer the dialog themselves); returns QDialog::Accepted or Rejected. An
// empty function restores exec().
using AttrDialogRunner = std::function<int(QDialog&)>;
void SetAttrDialogRunner(AttrDialogRunner runner);
int RunAttrDialog(QDialog& dialog);

// "Add...", "Edit..." and "Delete" in the context menu of a definition list
// (Delete also on the Delete key), for the definitions of object. The row's
// kAttrRecordRole is the definition's index.
class CAttrDefinitionActions : public QObject {
    Q_OBJECT
  public:
    CAttrDefinitionActions(QTreeWidget* list, kestrel::EAttrObject object);

    QAction* AddAction() const { return m_pAdd; }
    QAction* EditAction() const { return m_pEdit; }
    QAction* DeleteAction() const { return m_pDelete; }

  signals:
    // index -1 for Add.
    void EditRequested(kestrel::EAttrObject object, int index);
    void DeleteRequested(kestrel::EAttrObject object, int index);

  private:
    int CurrentIndex() const;

    QTreeWidget* m_pList;
    kestrel::EAttrObject m_object;
    QAction* m_pAdd = nullptr;
    QAction* m_pEdit = nullptr;
    QAction* m_pDelete = nullptr;
};

}  // namespace kestrel::ui
