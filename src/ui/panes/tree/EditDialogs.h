#pragma once
// The modal dialogs of the node tree's Edit command: one for a node, one for a
// message and one for a signal. Load fills the boxes from the element; OK
// checks what was typed, refuses with one message box (the focus goes to the
// offending box and the dialog stays open) and otherwise keeps the values
// that Fields() hands back. A box whose text was not changed gives back the
// element's own value, exactly. Cancel keeps nothing.

#include <QDialog>
#include <QString>
#include <string>
#include <vector>

#include "ui/document/ElementEdits.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;

namespace kestrel {
class CDBCFileOperate;
class CNODEData;
class CMSGData;
class CSIGData;
}  // namespace kestrel

namespace kestrel::ui {

// "Node_Edit": the name and comment of a node.
class CNODEEdit : public QDialog {
    Q_OBJECT
  public:
    explicit CNODEEdit(QWidget* parent = nullptr);

    // Fills the boxes from node; db is used to check a new name.
    void Load(const kestrel::CDBCFileOperate& db, const kestrel::CNODEData& node);
    // After OK: the values to store.
    CNodeFields Fields() const { return m_fields; }

    void accept() override;

  private:
    const kestrel::CDBCFileOperate* m_pDatabase = nullptr;
    const kestrel::CNODEData* m_pNode = nullptr;
    CNodeFields m_fields;

    QLineEdit* m_pNameEdit = nullptr;
    QPlainTextEdit* m_pCommentEdit = nullptr;
    QString m_strShownName, m_strShownComment;
};

// "MSG_Edit": identifier, name, size and comment of a message, and the name of
// the node that transmits it.
class CMSGEdit : public QDialog {
    Q_OBJECT
  public:
    explicit CMSGEdit(QWidget* parent = nullptr);

    void Load(const kestrel::CDBCFileOperate& db, const kestrel::CMSGData& message);
    // After OK: name, identifier, size and comment.
    CMessageFields Fields() const { return m_fields; }
    // After OK: the transmitter's name as typed, 8-bit.
    std::string Transmitter() const { return m_strTransmitter; }

    void accept() override;

  private:
    const kestrel::CDBCFileOperate* m_pDatabase = nullptr;
    const kestrel::CMSGData* m_pMessage = nullptr;
    CMessageFields m_fields;
    std::string m_strTransmitter;

    QLineEdit* m_pIdEdit = nullptr;
    QLineEdit* m_pNameEdit = nullptr;
    QLineEdit* m_pSizeEdit = nullptr;
    QLineEdit* m_pTransmitterEdit = nullptr;
    QPlainTextEdit* m_pCommentEdit = nullptr;
    QString m_strShownId, m_strShownName, m_strShownSize, m_strShownTransmitter, m_strShownComment;
};

// "SIG_Edit": every field of a signal but its multiplexing (kept as it is).
// "Value Type" sets whether the numbers are whole ("Int") or fractional
// ("Float"); a fraction typed into a number box of whole numbers makes them
// fractional.
class CSIGEdit : public QDialog {
    Q_OBJECT
  public:
    explicit CSIGEdit(QWidget* parent = nullptr);

    void Load(const kestrel::CDBCFileOperate& db, const kestrel::CSIGData& signal);
    // After OK: every field, comment and receivers included.
    CSignalFields Fields() const { return m_fields; }

    void accept() override;

  private:
    // The number boxes, in the order of CSignalFields' four numbers.
    enum { kFactor, kOffset, kMinimum, kMaximum, kNumberCount };

    const kestrel::CSIGData* m_pSignal = nullptr;
    // The database's nodes in node order, one per receiver row.
    std::vector<kestrel::CNODEData*> m_arrNodes;
    CSignalFields m_fields;

    QLineEdit* m_pNameEdit = nullptr;
    QLineEdit* m_pStartBitEdit = nullptr;
    QLineEdit* m_pLengthEdit = nullptr;
    QComboBox* m_pByteOrderCombo = nullptr;
    QComboBox* m_pSignedCombo = nullptr;
    QComboBox* m_pValueTypeCombo = nullptr;
    QLineEdit* m_pUnitEdit = nullptr;
    QLineEdit* m_pNumberEdits[kNumberCount] = {};
    QTreeWidget* m_pReceiverList = nullptr;
    QPlainTextEdit* m_pCommentEdit = nullptr;
    QString m_strShownName, m_strShownStartBit, m_strShownLength, m_strShownUnit, m_strShownComment;
    QString m_strShownNumbers[kNumberCount];
    int m_nShownValueType = 0;
};

}  // namespace kestrel::ui
