#pragma once

#include "core/base/repeatedfailure.h"

#include <QObject>
#include <QVariant>

// Writes settings for every part of a run, so that a store that cannot be
// written is told once, not at every change, until a write works again.
class SettingsWriter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void store(const QString &key, const QVariant &value);
    // failure: why a store written elsewhere could not be, or empty after a success.
    void tell(const QString &failure);

Q_SIGNALS:
    void activity(const QString &text);

private:
    RepeatedFailure saves;
};
