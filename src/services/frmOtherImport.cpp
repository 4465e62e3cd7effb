/*
 * Takes a results file from a service other than A8, shows its first rows and lets the user say
 * which column holds what before importing it. A file arrives by the button or by a drop, and both
 * go through AcceptFile, which loads it into Session, fills the preview and the column lists, and
 * then offers the mapping saved for the chosen service. ShowMapping writes a mapping into the
 * boxes and ChosenMapping reads it back when the import button is pressed. Session holds the
 * loaded file between these steps, so the file has to be accepted before a mapping can be offered
 * or an import run.
 */
#include "services/frmOtherImport.h"

#include "import/ImportLog.h"
#include "import/ReportDropFrame.h"
#include "platform/ControlAccess.h"
#include "platform/DesignControls.h"
#include "platform/FontSubstitutions.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"
#include "program/AffiliateServices.h"
#include "services/ServiceDate.h"
#include "store/StoreError.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QString OtherImportTitle = QStringLiteral("他サービスの取込み");
// Shown for the first entry of each column list, which stands for a field the file does not have.
// The entry carries a null QString as its data, so this caption never reaches a mapping.
const QString NoColumn = QStringLiteral("（なし）");
// Limits the preview alone: the import works on the file held by Session, not on the rows of
// msgPreview.
constexpr int PreviewRows = 20;

// Splits at the ASCII comma and at the Japanese 、 and ，, so the user need not switch the input
// method. Blank pieces are dropped and the rest trimmed: "確定, 承認,," gives 確定 and 承認, and an empty
// box gives an empty list. A word can therefore not contain any of the three separators.
QStringList Words(const QLineEdit* box) {
    QStringList words;
    for (const QString& word : box->text().split(QRegularExpression(QStringLiteral("[,、，]"))))
        if (!word.trimmed().isEmpty())
            words << word.trimmed();
    return words;
}

} // namespace

frmOtherImport::frmOtherImport(StoreDb& store, UserDialogs& dialogs, QString startFolder, Clock clock,
                               int keptUndoImports, QWidget* parent)
    : QDialog(parent), Dialogs(dialogs), StartFolder(std::move(startFolder)),
      Session(store, ImportLog::WindowOrigin(), keptUndoImports, std::move(clock)) {
    setObjectName(QStringLiteral("frmOtherImport"));
    setWindowTitle(OtherImportTitle);
    setWindowFlags(Qt::Dialog | DesignControls::FixedFrameHints);
    setFixedSize(Twips::ToPixels(9720), Twips::ToPixels(7020));
    setFont(FontSubstitutions::DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));

    lblService = DesignControls::MakeLabel(this, QStringLiteral("lblService"), QStringLiteral("サービス"),
                                           {120, 150, 900, 255});
    cboService = DesignControls::MakeList(this, QStringLiteral("cboService"), {1080, 120, 2400, 300});
    // The list is filled before its signal is connected, since adding the first item already
    // changes the current index. The AFID travels as the item's data, and SelectedService returns
    // that, not the name on show.
    for (const AffiliateService& service : AffiliateServices::All()) {
        if (service.AFID != AffiliateServices::A8())
            cboService->addItem(service.AFName, service.AFID);
    }
    // A mapping belongs to a service as well as to a file, so a change of service looks it up
    // again. Columns chosen by hand until then are replaced by the saved mapping or by a blank
    // one.
    connect(cboService, &QComboBox::currentIndexChanged, this, [this] { OfferSavedMapping(); });
    cmdSelectFile = DesignControls::MakeButton(this, QStringLiteral("cmdSelectFile"),
                                               QStringLiteral("ファイルを選択…"), {3600, 120, 1800, 375});
    connect(cmdSelectFile, &QPushButton::clicked, this, &frmOtherImport::cmdSelectFile_Click);
    fraDrop =
        DesignControls::Place(new ReportDropFrame(this), QStringLiteral("fraDrop"), {5520, 120, 4080, 375});
    DesignControls::MakeLabel(fraDrop, QStringLiteral("lblDrop"),
                              QStringLiteral("ここに CSV・TSV ファイルをドロップ"), {60, 60, 3960, 255})
        ->setAlignment(Qt::AlignCenter);
    connect(fraDrop, &ReportDropFrame::FilesDropped, this, [this](const QStringList& paths) {
        // Session holds one file at a time, so a drop of several loads none of them rather than
        // picking one.
        if (paths.size() == 1)
            AcceptFile(paths.first());
        else
            Dialogs.ShowMessage(QStringLiteral("ファイルは1つずつドロップして下さい。"), OtherImportTitle,
                                UserDialogs::Icon::Warning);
    });
    lblFile = DesignControls::MakeLabel(this, QStringLiteral("lblFile"), QString(), {120, 600, 9480, 255});

    msgPreview =
        DesignControls::Place(new QTableWidget(this), QStringLiteral("msgPreview"), {120, 960, 9480, 3000});
    msgPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msgPreview->verticalHeader()->setDefaultSectionSize(Twips::ToPixels(250));

    // Lays out one caption and its control, in twips. For x = 120 the caption spans 120 to 1500
    // and the control 1560 to 4740, which leaves a gap before the second column of rows at 4920.
    // The caption is also set as buddy and accessible name, so each new row gets both by going
    // through here.
    const auto mappingRow = [this](const char* name, const char* caption, int x, int y, QWidget* control) {
        DesignControls::MakeLabel(this, QString::fromLatin1(name), QString::fromUtf8(caption),
                                  {x, y + 30, 1380, 255})
            ->setBuddy(control);
        ControlAccess::Name(control, QString::fromUtf8(caption));
        control->setGeometry(Twips::ToPixelRect(x + 1440, y, 3180, 300));
        return control;
    };
    // The position given here is only a placeholder; mappingRow sets the real one.
    const auto list = [this](const char* name) {
        return DesignControls::MakeList(this, QString::fromLatin1(name), {0, 0, 100, 100});
    };
    const auto box = [this](const char* name) {
        return DesignControls::MakeLineEdit(this, QString::fromLatin1(name), {0, 0, 100, 100});
    };
    // Each call also assigns the member inside its argument, so the pointers used by ShowMapping
    // and ChosenMapping are set by these lines and must all be set before either of them runs.
    mappingRow("lblDate", "成果日", 120, 4080, cboDate = list("cboDate"));
    mappingRow("lblDateFormat", "日付の形式", 120, 4440, cboDateFormat = list("cboDateFormat"));
    // The formats must be in the list before a mapping is shown, because ShowMapping selects one
    // by its text.
    cboDateFormat->addItems(ServiceDate::Formats());
    mappingRow("lblConfirmDate", "確定日（任意）", 120, 4800, cboConfirmDate = list("cboConfirmDate"));
    mappingRow("lblName", "名前", 120, 5160, cboName = list("cboName"));
    mappingRow("lblReward", "報酬", 120, 5520, cboReward = list("cboReward"));
    mappingRow("lblSales", "売上（任意）", 120, 5880, cboSales = list("cboSales"));
    mappingRow("lblStatus", "状態（任意）", 4920, 4080, cboStatus = list("cboStatus"));
    mappingRow("lblConfirmed", "確定の言葉", 4920, 4440, txtConfirmed = box("txtConfirmed"));
    mappingRow("lblPending", "未確定の言葉", 4920, 4800, txtPending = box("txtPending"));
    mappingRow("lblRejected", "否認の言葉", 4920, 5160, txtRejected = box("txtRejected"));
    mappingRow("lblResultID", "成果ID（任意）", 4920, 5520, cboResultID = list("cboResultID"));
    mappingRow("lblCurrency", "通貨", 4920, 5880, txtCurrency = box("txtCurrency"));

    lblState = DesignControls::MakeWrappedLabel(
        this, QStringLiteral("lblState"),
        QStringLiteral("サービスを選び、ファイルを選択またはドロップして下さい。"), {120, 6360, 6600, 495});
    cmdImport = DesignControls::MakeButton(this, QStringLiteral("cmdImport"), QStringLiteral("取込み"),
                                           {6840, 6360, 1320, 375});
    connect(cmdImport, &QPushButton::clicked, this, &frmOtherImport::cmdImport_Click);
    cmdClose = DesignControls::MakeButton(this, QStringLiteral("cmdClose"), QStringLiteral("閉じる"),
                                          {8280, 6360, 1320, 375});
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::close);
    lblService->setBuddy(cboService);
    ControlAccess::Name(cboService, lblService->text());
    ControlAccess::Name(fraDrop, QStringLiteral("ファイルのドロップ先"));
    ControlAccess::Name(lblFile, QStringLiteral("選んだファイル"));
    ControlAccess::Name(msgPreview, QStringLiteral("ファイルの先頭の行"));
    ControlAccess::SetTabOrder(this,
                               {cboService, cmdSelectFile, msgPreview, cboDate, cboDateFormat, cboConfirmDate,
                                cboName, cboReward, cboSales, cboStatus, txtConfirmed, txtPending,
                                txtRejected, cboResultID, txtCurrency, cmdImport, cmdClose});
    // The column lists are still empty here, as ShowFile fills them from a header; this call puts
    // the default date format, words and currency into their boxes.
    ShowMapping(ServiceMapping());
    DesignControls::CenterOnScreen(this);
}

QString frmOtherImport::SelectedService() const {
    return cboService->currentData().toString();
}

void frmOtherImport::AcceptFile(const QString& path) {
    // When Load reports a problem, the labels, the preview and the column lists are left
    // untouched.
    if (const auto problem = Session.Load(path)) {
        Dialogs.ShowMessage(*problem, OtherImportTitle, UserDialogs::Icon::Error);
        return;
    }
    // Cutting the middle keeps both the start of the path and the file name readable; the tooltip
    // and the accessible description carry the whole path.
    lblFile->setText(lblFile->fontMetrics().elidedText(path, Qt::ElideMiddle, lblFile->width()));
    lblFile->setToolTip(path);
    lblFile->setAccessibleDescription(path);
    // The order matters: ShowFile puts the header's names into the lists, and OfferSavedMapping
    // can only select names that are already there.
    ShowFile();
    OfferSavedMapping();
}

void frmOtherImport::ShowFile() {
    const ServiceReportFile& file = Session.File();
    msgPreview->clear();
    msgPreview->setColumnCount(static_cast<int>(file.Header.size()));
    msgPreview->setHorizontalHeaderLabels(file.Header);
    const int rows = std::min(PreviewRows, static_cast<int>(file.Rows.size()));
    msgPreview->setRowCount(rows);
    for (int row = 0; row < rows; ++row) {
        const QStringList& cells = file.Rows.at(row).Cells;
        // A row may be shorter or longer than the header. Under three headings, a row of five
        // cells shows its first three, and a row of two leaves the last one blank.
        for (int column = 0; column < cells.size() && column < file.Header.size(); ++column)
            msgPreview->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    // Rebuilt for each file, because the entries are that file's own headings. Any list for a
    // further column field belongs in this loop, or it would stay empty.
    for (QComboBox* list : {cboDate, cboConfirmDate, cboName, cboReward, cboSales, cboStatus, cboResultID}) {
        list->clear();
        list->addItem(NoColumn, QString());
        for (const QString& name : file.Header)
            list->addItem(name, name);
    }
}

void frmOtherImport::ShowMapping(const ServiceMapping& mapping) {
    const auto choose = [](QComboBox* list, const QString& column) {
        const int at = list->findData(column);
        // A column that is not among the headings falls back to entry 0, （なし）, instead of leaving
        // nothing selected.
        list->setCurrentIndex(at < 0 ? 0 : at);
    };
    choose(cboDate, mapping.DateColumn);
    cboDateFormat->setCurrentText(mapping.DateFormat);
    choose(cboConfirmDate, mapping.ConfirmDateColumn);
    choose(cboName, mapping.NameColumn);
    choose(cboReward, mapping.RewardColumn);
    choose(cboSales, mapping.SalesColumn);
    choose(cboStatus, mapping.StatusColumn);
    // Joined with a comma because Words splits at it, so saved words come back from ChosenMapping
    // as they were.
    txtConfirmed->setText(mapping.ConfirmedWords.join(u','));
    txtPending->setText(mapping.PendingWords.join(u','));
    txtRejected->setText(mapping.RejectedWords.join(u','));
    choose(cboResultID, mapping.ResultIdColumn);
    txtCurrency->setText(mapping.Currency);
}

// The counterpart of ShowMapping: a field added to one must be added to the other, or it is lost
// between showing and importing. Nothing is checked here; a date, name or reward column left at
// （なし） is passed on as an empty name.
ServiceMapping frmOtherImport::ChosenMapping() const {
    ServiceMapping mapping;
    mapping.DateColumn = cboDate->currentData().toString();
    mapping.DateFormat = cboDateFormat->currentText();
    mapping.ConfirmDateColumn = cboConfirmDate->currentData().toString();
    mapping.NameColumn = cboName->currentData().toString();
    mapping.RewardColumn = cboReward->currentData().toString();
    mapping.SalesColumn = cboSales->currentData().toString();
    mapping.StatusColumn = cboStatus->currentData().toString();
    mapping.ConfirmedWords = Words(txtConfirmed);
    mapping.PendingWords = Words(txtPending);
    mapping.RejectedWords = Words(txtRejected);
    mapping.ResultIdColumn = cboResultID->currentData().toString();
    // Typed as " usd ", the currency becomes "USD", so case and stray blanks do not make a second
    // currency.
    mapping.Currency = txtCurrency->text().trimmed().toUpper();
    return mapping;
}

void frmOtherImport::OfferSavedMapping() {
    // Changing the service before a file is loaded ends here, as there is no header to look a
    // mapping up by.
    if (!Session.HasFile())
        return;
    try {
        if (const auto saved = Session.SavedMapping(SelectedService())) {
            ShowMapping(*saved);
            lblState->setText(QStringLiteral(
                "このファイルの見出しには保存した列の割当てがあります。【取込み】を押して下さい。"));
        } else {
            // Without a saved mapping the boxes go back to the defaults, so choices made for an
            // earlier file or service do not carry over.
            ShowMapping(ServiceMapping());
            lblState->setText(QStringLiteral("成果日・名前・報酬の列を選んで、【取込み】を押して下さい。列の"
                                             "割当ては次回のために保存されます。"));
        }
    } catch (const StoreError& error) {
        Dialogs.ShowMessage(error.Message(), OtherImportTitle, UserDialogs::Icon::Error);
    }
}

void frmOtherImport::cmdSelectFile_Click() {
    const auto path =
        Dialogs.AskOpenFileName(QStringLiteral("ファイルを選択"),
                                QStringLiteral("CSV・TSV ファイル (*.csv *.tsv *.txt)"), StartFolder);
    // No path means the dialog was cancelled, and the file loaded before stays in use.
    if (path)
        AcceptFile(*path);
}

void frmOtherImport::cmdImport_Click() {
    if (!Session.HasFile()) {
        Dialogs.ShowMessage(QStringLiteral("ファイルを選択またはドロップして下さい。"), OtherImportTitle,
                            UserDialogs::Icon::Warning);
        return;
    }
    Dialogs.SetWaitCursor(true);
    // The policy is given Dialogs so that the import can put its questions to the user while it
    // runs. The mapping is handed over to be saved, which is what OfferSavedMapping finds next
    // time.
    const OtherServiceImport::Result result =
        Session.Import(SelectedService(), ChosenMapping(), ImportPolicy::AskEach(Dialogs, OtherImportTitle),
                       OtherServiceImport::Mapping::SaveForNextTime);
    Dialogs.SetWaitCursor(false);
    // Declined is the user's own answer, so it ends without a message; the other outcomes except
    // Imported show the reason they carry.
    if (result.Kind == ReportImportJob::Outcome::Declined)
        return;
    if (result.Kind != ReportImportJob::Outcome::Imported) {
        Dialogs.ShowMessage(result.Message, OtherImportTitle, UserDialogs::Icon::Error);
        return;
    }
    // Each arg fills the lowest number left, so the calls must keep this order: 12 added, 3
    // updated and 40 unchanged read 追加 12 件、更新 3 件、変更なし 40 件.
    lblState->setText(QStringLiteral("読込みが完了しました。追加 %1 件、更新 %2 件、変更なし %3 件。")
                          .arg(result.Added)
                          .arg(result.Updated)
                          .arg(result.Unchanged));
    Dialogs.Beep();
}
