#pragma once

#include "program/Settings.h"
#include "services/OtherServiceImport.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class ReportDropFrame;
class StoreDb;
class UserDialogs;

// 他サービスの取込み: the user chooses the service and a file, sees its first rows and maps the
// columns once; a file with a saved header comes with its mapping already chosen.
class frmOtherImport : public QDialog {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // keptUndoImports: Settings' KeptUndoImports.
    frmOtherImport(StoreDb& store, UserDialogs& dialogs, QString startFolder, Clock clock = nullptr,
                   int keptUndoImports = Settings::Defaults().KeptUndoImports, QWidget* parent = nullptr);

    void AcceptFile(const QString& path);

    QLabel* lblService;
    QComboBox* cboService;
    QPushButton* cmdSelectFile;
    ReportDropFrame* fraDrop;
    QLabel* lblFile;
    QTableWidget* msgPreview;
    QComboBox* cboDate;
    QComboBox* cboDateFormat;
    QComboBox* cboConfirmDate;
    QComboBox* cboName;
    QComboBox* cboReward;
    QComboBox* cboSales;
    QComboBox* cboStatus;
    QLineEdit* txtConfirmed;
    QLineEdit* txtPending;
    QLineEdit* txtRejected;
    QComboBox* cboResultID;
    QLineEdit* txtCurrency;
    QLabel* lblState;
    QPushButton* cmdImport;
    QPushButton* cmdClose;

private:
    QString SelectedService() const;
    void ShowFile();
    void ShowMapping(const ServiceMapping& mapping);
    ServiceMapping ChosenMapping() const;
    void OfferSavedMapping();
    void cmdSelectFile_Click();
    void cmdImport_Click();

    UserDialogs& Dialogs;
    QString StartFolder;
    OtherServiceImport Session;
};
