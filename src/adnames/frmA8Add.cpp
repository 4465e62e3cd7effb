/*
 * Shows a tree of categories, advertisers and programs, finds entries in it by words, displays a
 * program's particulars and changes its display name. The constructor makes the controls before it
 * fills the tree, because filling needs both the tree widget and the icons. Tree and TreeItems run
 * in parallel: one index leads to the node in the first and to its widget item in the second.
 * Clicks, arrow keys, searches and stored renames all end in treList_Click, which reads the
 * selected program from the store and leaves its ID in the hidden lblProID, where the next rename
 * picks it up. Store errors are caught here and become messages.
 */
#include "adnames/frmA8Add.h"

#include "adnames/ProgramDetail.h"
#include "adnames/ProgramNameRule.h"
#include "adnames/SearchTerms.h"
#include "platform/ControlAccess.h"
#include "platform/DesignControls.h"
#include "platform/FontSubstitutions.h"
#include "platform/Twips.h"
#include "platform/UserDialogs.h"
#include "store/DescriptionFiles.h"
#include "store/StoreError.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The index is the same for Tree.Nodes() and TreeItems, so a selected item leads straight to its
// node. Rows in the widget cannot serve for this, since they count within one parent only.
constexpr int NodeIndexRole = Qt::UserRole;
constexpr int NodeKeyRole = Qt::UserRole + 1;
const QString WindowTitle = QStringLiteral("広告名の管理");

// The box shows line breaks as one character; the store keeps CR LF.
QString ForTextBox(QString text) {
    // The parameter is a copy, so the caller's text keeps its CR LF. "A\r\nB" goes from four
    // characters to three; a lone CR or LF stays as it is.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

// Store and Dialogs are kept as references and must outlive the window. A store that cannot be
// read does not stop the construction: FillProgramTree shows a message and the window opens with
// an empty tree.
frmA8Add::frmA8Add(StoreDb& store, QString programFolder, UserDialogs& dialogs, QWidget* parent)
    : QDialog(parent), Store(store), AppFolder(std::move(programFolder)), Dialogs(dialogs) {
    setObjectName(QStringLiteral("frmA8Add"));
    setWindowTitle(WindowTitle);
    setWindowFlags(Qt::Dialog | DesignControls::SizableFrameHints);
    setModal(true);
    // No font is designed for this window: the design's system font, which its sizes assume.
    setFont(FontSubstitutions::DesignFont(QStringLiteral("ＭＳ Ｐゴシック"), 9));
    // The window is still hidden, so Qt holds the resize event back until it is shown.
    // ApplyResizeRule, which touches most of the controls, therefore does not run before
    // CreateControls has made them.
    resize(Twips::ToPixels(11085), Twips::ToPixels(7605));
    DesignControls::CenterOnScreen(this);

    // These keys are looked up again in FillProgramTree and ShowExpandedImage. QHash::value
    // returns an empty icon for an unknown key, so a misspelt one shows no picture and raises no
    // error.
    const QStyle* style = QApplication::style();
    imgList.insert(QStringLiteral("FClose"), style->standardIcon(QStyle::SP_DirClosedIcon));
    imgList.insert(QStringLiteral("FOpen"), style->standardIcon(QStyle::SP_DirOpenIcon));
    imgList.insert(QStringLiteral("Fpro"), style->standardIcon(QStyle::SP_FileIcon));
    CreateControls();

    FillProgramTree();
    // The label column is written once here. treList_Click replaces column 1 only, and row n of
    // ProgramDetail::Values() must belong to row n of these labels.
    const auto labels = ProgramDetail::Labels();
    for (int row = 0; row < ProgramDetail::RowCount; ++row) {
        auto* cell = new QTableWidgetItem(labels.at(static_cast<std::size_t>(row)));
        cell->setFlags(Qt::ItemIsEnabled);
        cell->setBackground(palette().button());
        msgList->setItem(row, 0, cell);
    }
    setWindowState(Qt::WindowMaximized);
}

// Places the controls at their designed positions, given in twips, then sets names and tab order
// and connects the signals last. ApplyResizeRule later stretches some of them to the window, so
// the designed widths of those are only starting values.
void frmA8Add::CreateControls() {
    txtSerchWords =
        DesignControls::MakeLineEdit(this, QStringLiteral("txtSerchWords"), {120, 120, 2655, 270});
    txtSerchWords->setToolTip(QStringLiteral("複数語検索は、スペースで区切る"));
    txtSerchWords->installEventFilter(this);

    cmdSerch[0] = DesignControls::MakeButton(this, QStringLiteral("cmdSerch_0"),
                                             QStringLiteral("検索（下へ）"), {2880, 120, 1095, 255});
    cmdSerch[1] = DesignControls::MakeButton(this, QStringLiteral("cmdSerch_1"),
                                             QStringLiteral("検索（上へ）"), {4080, 120, 1095, 255});
    // Both buttons have the window as parent, so Qt unchecks one when the other is checked. That
    // is why cmdSerch_Click looks at the first one alone.
    optSerch[0] = DesignControls::Place(new QRadioButton(QStringLiteral("&AND"), this),
                                        QStringLiteral("optSerch_0"), {5280, 120, 735, 180});
    optSerch[1] = DesignControls::Place(new QRadioButton(QStringLiteral("&OR"), this),
                                        QStringLiteral("optSerch_1"), {6000, 120, 735, 180});
    optSerch[0]->setChecked(true);

    treList = DesignControls::Place(new QTreeWidget(this), QStringLiteral("treList"), {120, 480, 6495, 6495});
    treList->setHeaderHidden(true);
    treList->setColumnCount(1);
    treList->setSelectionMode(QAbstractItemView::SingleSelection);

    msgList = DesignControls::Place(new QTableWidget(ProgramDetail::RowCount, 2, this),
                                    QStringLiteral("msgList"), {6720, 240, 4695, 1575});
    msgList->horizontalHeader()->hide();
    msgList->verticalHeader()->hide();
    // Six rows fit the designed height, as in a grid of the design's row height.
    msgList->verticalHeader()->setMinimumSectionSize(1);
    msgList->verticalHeader()->setDefaultSectionSize(Twips::ToPixels(240));
    msgList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    msgList->setSelectionMode(QAbstractItemView::NoSelection);

    cmdURL = DesignControls::MakeButton(this, QStringLiteral("cmdURL"), QStringLiteral("開く"),
                                        {6720, 1920, 615, 375});
    // Read-only, because cmdURL_Click opens whatever stands here: the text comes from the loaded
    // program and not from typing.
    txtURL = DesignControls::MakeLineEdit(this, QStringLiteral("txtURL"), {7440, 2040, 1935, 270});
    txtURL->setReadOnly(true);

    const std::array<QString, 4> captions{
        QStringLiteral("コメント"), QStringLiteral("広告名の編集"),
        QStringLiteral(
            "広告名を分かりやすいものに変更しておくと、[売上表]を表示した時に分かりやすくなります"),
        QStringLiteral("50文字程度推奨（最大100文字）")};
    // Captions and places are matched by position: entry i of each goes to the label named
    // Label1_i. A new label needs an entry in both arrays and a larger Label1.
    const std::array<QRect, 4> places{QRect(6720, 2400, 735, 255), QRect(6720, 4320, 1215, 255),
                                      QRect(6960, 4560, 3495, 375), QRect(8520, 5760, 2535, 255)};
    for (std::size_t i = 0; i < Label1.size(); ++i) {
        Label1[i] =
            DesignControls::MakeLabel(this, QStringLiteral("Label1_%1").arg(i), captions.at(i), places.at(i));
    }
    Label1[2]->setWordWrap(true);
    // The hint needs a pixel more than its two designed lines, the length note two more than its
    // width, in the substituted font: each grows into the free space below or beside it.
    DesignControls::GrowToCaption(Label1[2]);
    DesignControls::GrowToCaption(Label1[3]);

    txtComment = DesignControls::Place(new QPlainTextEdit(this), QStringLiteral("txtComment"),
                                       {6720, 2640, 2295, 1335});
    txtComment->setReadOnly(true);
    txtComment->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtNameEdit = DesignControls::Place(new QPlainTextEdit(this), QStringLiteral("txtNameEdit"),
                                        {6720, 5040, 4215, 615});
    txtNameEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab moves on to the next control, as in a text box of the window's other kinds; it never
    // becomes part of a name.
    txtComment->setTabChangesFocus(true);
    txtNameEdit->setTabChangesFocus(true);
    cmdNameEdit = DesignControls::MakeButton(this, QStringLiteral("cmdNameEdit"),
                                             QStringLiteral("変更を反映する"), {6720, 5760, 1695, 375});
    // Holds the ID of the program whose particulars are on show, which need not be the selected
    // node. After a click on program P and then on a category, the boxes still show P and a rename
    // still goes to P. It is empty until a program has been loaded.
    lblProID = DesignControls::MakeLabel(this, QStringLiteral("lblProID"), QString(), {7560, 6480, 615, 135});
    lblProID->setVisible(false);

    ControlAccess::Name(txtSerchWords, QStringLiteral("検索する言葉"));
    ControlAccess::Name(treList, QStringLiteral("カテゴリー・広告主・広告の一覧"));
    ControlAccess::Name(msgList, QStringLiteral("広告の詳細"));
    ControlAccess::Name(txtURL, QStringLiteral("広告のURL"));
    ControlAccess::Name(txtComment, QStringLiteral("コメント"));
    ControlAccess::Name(txtNameEdit, QStringLiteral("広告名の編集"));
    ControlAccess::SetTabOrder(this,
                               {txtSerchWords, cmdSerch[0], cmdSerch[1], optSerch[0], optSerch[1], treList,
                                msgList, cmdURL, txtURL, txtComment, txtNameEdit, cmdNameEdit});

    // The argument is the direction: 0 searches down, 1 up. Enter in the search box acts as the
    // first button.
    connect(cmdSerch[0], &QPushButton::clicked, this, [this] { cmdSerch_Click(0); });
    connect(cmdSerch[1], &QPushButton::clicked, this, [this] { cmdSerch_Click(1); });
    connect(txtSerchWords, &QLineEdit::returnPressed, this, [this] { cmdSerch_Click(0); });
    // itemClicked also comes for the item that is already current, so clicking a program again
    // reads it afresh; currentItemChanged would stay silent then.
    connect(treList, &QTreeWidget::itemClicked, this, [this] { treList_Click(); });
    // The arrow keys show a program's particulars as a click on it does.
    connect(treList, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // current is null when no item is current any more. The focus test keeps out changes made
        // by code while the focus is elsewhere, as when a search started from its box moves the
        // selection; cmdSerch_Click calls treList_Click itself.
        if (current && treList->hasFocus())
            treList_Click();
    });
    connect(treList, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* item) { ShowExpandedImage(item, true); });
    connect(treList, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* item) { ShowExpandedImage(item, false); });
    connect(cmdNameEdit, &QPushButton::clicked, this, [this] { cmdNameEdit_Click(); });
    connect(cmdURL, &QPushButton::clicked, this, [this] { cmdURL_Click(); });
}

void frmA8Add::FillProgramTree() {
    // clear() deletes the items, so the pointers in TreeItems dangle until the next line drops
    // them. Tree is emptied as well, which keeps the indexes of both in step even if the reading
    // below fails.
    treList->clear();
    TreeItems.clear();
    Tree = ProgramTree();
    try {
        // The assignment happens only after reading and building have both succeeded. On an error
        // Tree stays empty, and the search and treList_Click return early on that.
        Tree = ProgramTree::Build(ProgramRecords::ReadAll(Store));
    } catch (const StoreError& error) {
        Dialogs.ShowMessage(QStringLiteral("広告の一覧を読めません。\r\n") + error.Message(), WindowTitle,
                            UserDialogs::Icon::Error);
        return;
    }
    const QList<ProgramTree::Node>& nodes = Tree.Nodes();
    TreeItems.reserve(static_cast<std::size_t>(nodes.size()));
    for (int index = 0; index < nodes.size(); ++index) {
        const ProgramTree::Node& node = nodes.at(index);
        // A parent must stand before its children in Nodes(), since its item is fetched from those
        // already made. With node 0 at the top (Parent -1), node 1 under 0 and node 2 under 1,
        // each lookup finds an existing item; a child listed first would make at() throw.
        auto* item = node.Parent < 0
                         ? new QTreeWidgetItem(treList)
                         : new QTreeWidgetItem(TreeItems.at(static_cast<std::size_t>(node.Parent)));
        item->setText(0, node.Text);
        item->setData(0, NodeIndexRole, index);
        item->setData(0, NodeKeyRole, node.Key);
        item->setIcon(0, imgList.value(node.What == ProgramTree::Kind::Program ? QStringLiteral("Fpro")
                                                                               : QStringLiteral("FClose")));
        TreeItems.push_back(item);
    }
}

// The pointer holds until the next FillProgramTree, which deletes the items.
QTreeWidgetItem* frmA8Add::FindNode(const QString& key) const {
    const std::optional<int> index = Tree.FindKey(key);
    return index ? TreeItems.at(static_cast<std::size_t>(*index)) : nullptr;
}

// The tree allows a single selection, so the first item is the only one. No selection needs its
// own value, because index 0 is a real node.
std::optional<int> frmA8Add::SelectedNode() const {
    const QList<QTreeWidgetItem*> selected = treList->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.first()->data(0, NodeIndexRole).toInt();
}

// Only nodes with a folder icon change; a program keeps its file icon.
void frmA8Add::ShowExpandedImage(QTreeWidgetItem* item, bool expanded) {
    const int index = item->data(0, NodeIndexRole).toInt();
    if (Tree.Nodes().at(index).What != ProgramTree::Kind::Program)
        item->setIcon(0, imgList.value(expanded ? QStringLiteral("FOpen") : QStringLiteral("FClose")));
}

// Loads the selected program into the right-hand side. It is also called after a search and after
// a rename, so it has to cope with an empty tree, no selection or a node that is no program.
void frmA8Add::treList_Click() {
    const std::optional<int> selected = SelectedNode();
    if (Tree.IsEmpty() || !selected)
        return;
    // Categories and advertisers leave the particulars of the program shown last.
    const ProgramTree::Node& node = Tree.Nodes().at(*selected);
    if (node.What != ProgramTree::Kind::Program)
        return;

    Dialogs.SetWaitCursor(true);
    // Setting null deletes the old cell. If the load fails or finds nothing, the value column is
    // left blank; the text boxes and lblProID are replaced only once a program has been found.
    for (int row = 0; row < ProgramDetail::RowCount; ++row)
        msgList->setItem(row, 1, nullptr);
    std::optional<ProgramDetail> detail;
    try {
        detail = ProgramDetail::Load(Store, AppFolder, node.Key);
    } catch (const StoreError& error) {
        Dialogs.SetWaitCursor(false);
        Dialogs.ShowMessage(QStringLiteral("広告の情報を読めません。\r\n") + error.Message(), WindowTitle,
                            UserDialogs::Icon::Error);
        return;
    }
    if (detail) {
        const auto values = detail->Values();
        for (int row = 0; row < ProgramDetail::RowCount; ++row) {
            auto* cell = new QTableWidgetItem(values.at(static_cast<std::size_t>(row)));
            cell->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            msgList->setItem(row, 1, cell);
        }
        txtNameEdit->setPlainText(ForTextBox(detail->Row.ProName));
        lblProID->setText(detail->Row.ProID);
        DesignControls::ShowFromStart(txtURL, detail->Url);
        txtComment->setPlainText(ForTextBox(detail->Comment));
    }
    Dialogs.SetWaitCursor(false);
    // The particulars are already on show at this point: an unreadable description file costs a
    // warning, not the display. The wait cursor is taken off first, so that it does not lie over
    // the message.
    if (detail && detail->Message)
        Dialogs.ShowMessage(QStringLiteral("広告の説明ファイルを読めません。\r\n") + *detail->Message,
                            WindowTitle, UserDialogs::Icon::Warning);
}

void frmA8Add::cmdSerch_Click(int index) {
    const QStringList terms = SearchTerms::Split(txtSerchWords->text());
    if (terms.isEmpty() || Tree.IsEmpty())
        return;
    const auto combine =
        optSerch[0]->isChecked() ? ProgramSearch::Combine::AllTerms : ProgramSearch::Combine::AnyTerm;
    const auto direction = index == 0 ? ProgramSearch::Direction::Down : ProgramSearch::Direction::Up;
    // The search starts from the selected node, or from none when nothing is selected. The result
    // is an index into Tree, which TreeItems turns into the item.
    if (const std::optional<int> found =
            ProgramSearch::Find(Tree, SelectedNode(), terms, combine, direction)) {
        // Opens the folders above the hit from the nearest one upwards. For a program under an
        // advertiser under a category, the advertiser is expanded first, then the category, and
        // each one switches its icon through itemExpanded.
        QTreeWidgetItem* item = TreeItems.at(static_cast<std::size_t>(*found));
        for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent())
            parent->setExpanded(true);
        treList->setCurrentItem(item);
        treList->scrollToItem(item);
    }
    // Done even without a hit, so that the arrow keys work in the tree at once. The call after it
    // loads the program found or, without a hit, reads the one still selected again.
    treList->setFocus();
    treList_Click();
}

// Renames the program in lblProID, whatever the tree has selected. When the name is refused or the
// store fails, the method returns before the reload, so the typed text stays in the box for
// correction.
void frmA8Add::cmdNameEdit_Click() {
    const QString proId = lblProID->text();
    const ProgramNameRule::Outcome outcome = ProgramNameRule::Check(proId, txtNameEdit->toPlainText());
    if (outcome.Refused) {
        Dialogs.ShowMessage(outcome.Refused->Text, outcome.Refused->Title, UserDialogs::Icon::Warning);
        return;
    }
    try {
        if (ProgramRecords::StoreName(Store, proId, outcome.Name)) {
            Dialogs.Beep();
            // The tree shows the new name at once, and its search finds it.
            if (const std::optional<int> node = Tree.FindKey(proId)) {
                // Both copies of the text have to change: the search reads Tree, while the widget
                // draws the item's own text.
                Tree.SetText(*node, outcome.Name);
                TreeItems.at(static_cast<std::size_t>(*node))->setText(0, outcome.Name);
            }
        }
    } catch (const StoreError& error) {
        Dialogs.ShowMessage(QStringLiteral("広告名を保存できませんでした。\r\n") + error.Message(),
                            QStringLiteral("登録できません"), UserDialogs::Icon::Error);
        return;
    }
    // Reads the program back, so that the box shows the name as the store now has it. With a
    // category or advertiser selected this does nothing.
    treList_Click();
}

// An address that IsOpenableUrl rejects, or an empty box, opens nothing and gives no message. The
// focus goes to the details list either way.
void frmA8Add::cmdURL_Click() {
    const QString url = txtURL->text();
    if (DescriptionFiles::IsOpenableUrl(url))
        Dialogs.OpenUrl(url);
    msgList->setFocus();
}

void frmA8Add::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    ApplyResizeRule();
}

// Stretches the list, the URL, the comment and the name box to the right edge and the tree to the
// bottom; left and top edges stay put. A list at x 448 in a window 1000 wide becomes 552 wide.
void frmA8Add::ApplyResizeRule() {
    // Each step is skipped when the window is too small for it; the rest still run.
    const int innerWidth = width();
    const int innerHeight = height();
    const auto setWidth = [](QWidget* widget, int newWidth) {
        if (newWidth >= 0)
            widget->resize(newWidth, widget->height());
    };
    setWidth(msgList, innerWidth - msgList->x());
    msgList->setColumnWidth(0, Twips::ToPixels(1200));
    // Uses the width just set above, so the order matters. The value column gets what the 1200
    // twips of the label column and a margin of 120 leave: a list of 4695 twips gives 3375.
    const int valueWidth = msgList->width() - Twips::ToPixels(1200) - Twips::ToPixels(120);
    if (valueWidth >= 0)
        msgList->setColumnWidth(1, valueWidth);
    const int treeHeight = innerHeight - treList->y();
    if (treeHeight >= 0)
        treList->resize(treList->width(), treeHeight);
    setWidth(txtURL, innerWidth - txtURL->x());
    setWidth(txtComment, innerWidth - txtComment->x());
    setWidth(txtNameEdit, innerWidth - txtNameEdit->x());
}

// The event is only observed: the base class's answer lets it go on to the box, which still gains
// the focus as usual. The timer is tied to txtSerchWords and does not fire once that is gone.
bool frmA8Add::eventFilter(QObject* watched, QEvent* event) {
    // Selected after the focus has settled, so that the click that gave it does not undo it.
    if (watched == txtSerchWords && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtSerchWords, &QLineEdit::selectAll);
    return QDialog::eventFilter(watched, event);
}
