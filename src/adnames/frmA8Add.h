#pragma once

#include "adnames/ProgramSearch.h"
#include "adnames/ProgramTree.h"

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <array>
#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;
class StoreDb;
class UserDialogs;

// The ad-name window: the program tree with its word search, a program's particulars and
// the box for its display name.
class frmA8Add : public QDialog {
    Q_OBJECT

public:
    frmA8Add(StoreDb& store, QString programFolder, UserDialogs& dialogs, QWidget* parent = nullptr);

    // Builds the tree from the store; run once when the window opens.
    void FillProgramTree();

    QLineEdit* txtSerchWords;
    std::array<QPushButton*, 2> cmdSerch;  // objectNames cmdSerch_0 (down), cmdSerch_1 (up)
    std::array<QRadioButton*, 2> optSerch; // optSerch_0 AND, optSerch_1 OR
    QTreeWidget* treList;
    QHash<QString, QIcon> imgList; // FClose, FOpen, Fpro
    QTableWidget* msgList;
    QPushButton* cmdURL;
    QLineEdit* txtURL;
    std::array<QLabel*, 4> Label1; // objectNames Label1_0 … Label1_3
    QPlainTextEdit* txtComment;
    QPlainTextEdit* txtNameEdit;
    QPushButton* cmdNameEdit;
    QLabel* lblProID;

    // The tree item of a key, or null.
    QTreeWidgetItem* FindNode(const QString& key) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void ApplyResizeRule();
    void treList_Click();
    void cmdSerch_Click(int index);
    void cmdNameEdit_Click();
    void cmdURL_Click();
    void ShowExpandedImage(QTreeWidgetItem* item, bool expanded);
    std::optional<int> SelectedNode() const;

    StoreDb& Store;
    QString AppFolder;
    UserDialogs& Dialogs;
    ProgramTree Tree;
    std::vector<QTreeWidgetItem*> TreeItems; // by node index
};
