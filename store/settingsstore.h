#pragma once

#include <QString>
#include <QVariant>

// The program's settings store. It is named "TORV" / "TORV Farlisten", not
// after the application object, so it is opened here and nowhere else.
QVariant readSetting(const QString &key, const QVariant &defaultValue = QVariant());

// Writes one setting and flushes the store at once, so a crash loses nothing.
void writeSetting(const QString &key, const QVariant &value);
