/*
 * Accepts drags that carry at least one local file, highlights the frame while one is over it, and
 * emits FilesDropped with the paths on a drop. Enter, move and drop all filter through LocalFiles,
 * so they agree on what is taken.
 */
#include "import/ReportDropFrame.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

namespace {

QStringList LocalFiles(const QMimeData* data) {
    QStringList paths;
    // In a mixed drag, web links are left out and the local files kept.
    if (!data || !data->hasUrls())
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

} // namespace

ReportDropFrame::ReportDropFrame(QWidget* parent) : QFrame(parent) {
    setAcceptDrops(true);
    setAutoFillBackground(true);
    ShowDragOver(false);
}

void ReportDropFrame::ShowDragOver(bool over) {
    DragOver = over;
    QPalette colours = palette();
    if (over) {
        colours.setColor(QPalette::Window, QColor(0xCC, 0xE8, 0xFF));
        colours.setColor(QPalette::WindowText, QColor(0x00, 0x78, 0xD7));
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(2);
    } else {
        // The normal colours come from the parent, since the frame's own palette may still hold
        // the highlight.
        colours = parentWidget() ? parentWidget()->palette() : QPalette();
        setFrameStyle(QFrame::Box | QFrame::Sunken);
        setLineWidth(1);
    }
    setPalette(colours);
}

void ReportDropFrame::dragEnterEvent(QDragEnterEvent* event) {
    // An enter event left unaccepted brings no move or drop events from Qt.
    if (LocalFiles(event->mimeData()).isEmpty())
        return;
    event->acceptProposedAction();
    ShowDragOver(true);
}

void ReportDropFrame::dragMoveEvent(QDragMoveEvent* event) {
    if (!LocalFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void ReportDropFrame::dragLeaveEvent(QDragLeaveEvent* event) {
    ShowDragOver(false);
    QFrame::dragLeaveEvent(event);
}

void ReportDropFrame::dropEvent(QDropEvent* event) {
    // Qt sends no leave event after a drop, so the highlight is cleared here, before the receivers
    // of FilesDropped run.
    ShowDragOver(false);
    const QStringList paths = LocalFiles(event->mimeData());
    if (paths.isEmpty())
        return;
    event->acceptProposedAction();
    emit FilesDropped(paths);
}
