#pragma once

#include <QFrame>
#include <QStringList>

// The drop area of the import window: takes local files dragged from the file manager and
// shows while a file is held over it that it will take it.
class ReportDropFrame : public QFrame {
    Q_OBJECT

public:
    explicit ReportDropFrame(QWidget* parent = nullptr);
    bool IsDragOver() const { return DragOver; }

signals:
    // The local paths of the dropped files, in the order of the dropped data.
    void FilesDropped(const QStringList& paths);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void ShowDragOver(bool over);

    bool DragOver = false;
};
