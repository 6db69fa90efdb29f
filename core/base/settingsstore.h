#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

// The program's settings store. It is named "TORV" / "TORV Farlisten", not
// after the application object, so it is opened here and nowhere else.
QSettings openSettings();

QVariant readSetting(const QString &key, const QVariant &defaultValue = QVariant());

// Writes one setting and flushes the store at once, so a crash loses nothing.
// Returns why the store could not be written ("file: reason"), or nothing.
QString writeSetting(const QString &key, const QVariant &value);

// Flushes a store that was written elsewhere; the failure as above.
QString flushSettings(QSettings &store);
