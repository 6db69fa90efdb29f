#pragma once

#include <QString>
#include <functional>

class QBoxLayout;
class QDialog;
class QTimer;
class QWidget;
class SettingsWriter;

// The modeless monitoring windows (station display, bridge status, status
// log) share their frame: they delete themselves when closed, end with a
// Close button and refresh themselves from a timer they own.

QDialog *newMonitorWindow(QWidget *parent, const QString &title);

// Shows an open monitoring window again and brings it to the front.
void bringToFront(QDialog *window);

void addCloseButton(QDialog *window, QBoxLayout *layout);

// The window's size and place from the settings under key, when kept there,
// and kept there again each time it closes.
void keepGeometry(QDialog *window, const QString &key, SettingsWriter *settings);

// A repeating timer, not yet started, that calls refresh.
QTimer *newRefreshTimer(QDialog *window, int intervalMs, const std::function<void()> &refresh);
