#pragma once

#include <QProcess>
#include <QString>

// A virtual X server (Xvfb) of the test's own, on the first free display, with the X resources
// that a desktop sets for its scale (Xft.dpi). Without Xvfb and xrdb it does not start.
class VirtualXServer {
public:
    VirtualXServer();
    ~VirtualXServer();
    VirtualXServer(const VirtualXServer&) = delete;
    VirtualXServer& operator=(const VirtualXServer&) = delete;

    // Empty once running; otherwise why it is not.
    QString Problem() const { return Why; }
    // As DISPLAY names it: ":N".
    QString Display() const { return DisplayName; }
    // Sets Xft.dpi as a desktop scaled to dpi / 96 does; false when xrdb fails.
    bool SetDpi(int dpi);

private:
    QProcess Server;
    QString DisplayName;
    QString Why;
};
