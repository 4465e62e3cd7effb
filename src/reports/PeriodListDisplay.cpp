#include "reports/PeriodListDisplay.h"

#include "reports/PeriodList.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

namespace PeriodListDisplay {

namespace {

class PeriodNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = PeriodList::ItemName(option->text);
    }
};

constexpr double SmallestPoints = 6;
constexpr double PointStep = 0.25;

int LongestNameWidth(const QFontMetrics& metrics) {
    int widest = 0;
    for (char16_t digit = u'0'; digit <= u'9'; ++digit)
        widest = std::max(widest, metrics.horizontalAdvance(PeriodList::LongestName(QChar(digit))));
    return widest;
}

// The width that the closed box gives its text: the style's edit field, less the pixel on each
// side that the label keeps.
int TextRoom(const QComboBox* list) {
    QStyleOptionComboBox option;
    option.initFrom(list);
    option.editable = list->isEditable();
    option.frame = list->hasFrame();
    option.subControls = QStyle::SC_All;
    return list->style()
               ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, list)
               .width() -
           2;
}

} // namespace

void Apply(QComboBox* list) {
    list->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    // After the style sheet, which would put the combo box's own delegate back.
    list->setItemDelegate(new PeriodNameDelegate(list));
    list->view()->setTextElideMode(Qt::ElideNone);
    list->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    const int room = TextRoom(list);
    QFont font = list->font();
    for (double points = font.pointSizeF(); points >= SmallestPoints; points -= PointStep) {
        font.setPointSizeF(points);
        if (LongestNameWidth(QFontMetrics(font)) <= room)
            break;
    }
    list->setFont(font);
}

} // namespace PeriodListDisplay
