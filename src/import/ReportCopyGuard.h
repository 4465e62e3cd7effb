#pragma once

#include <QString>

// dl.csv as it was before an import of the tool or of the daily fetch: the new report replaces it
// only once the import went in. A refused or failed import puts the earlier copy back (or none,
// when there was none). The window writes dl.csv at the drop, as designed, without this.
class ReportCopyGuard {
public:
    explicit ReportCopyGuard(QString programFolder);
    ~ReportCopyGuard();
    ReportCopyGuard(const ReportCopyGuard&) = delete;
    ReportCopyGuard& operator=(const ReportCopyGuard&) = delete;

    // The import went in: the new dl.csv stays.
    void Keep();

private:
    QString CopyPath;
    QString Earlier; // a second name of the earlier dl.csv; empty when there was none
    bool Kept = false;
};
