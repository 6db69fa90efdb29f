#pragma once

#include "core/base/repeatedfailure.h"
#include "core/decode/decodelines.h"
#include "core/base/mode.h"

#include <QList>
#include <QObject>
#include <QString>

// One decode as WSJT-X writes it to its ALL.TXT, without the line end, so
// the tools that read WSJT-X's log read ours: slot start, dial MHz, "Rx" and
// the mode in six columns ("FT8   ", "FT4   "), SNR, DT, DF and jt9's line
// from the message on, its padding and marks kept.
QString decodeLogLine(qint64 slotStartMs, double dialMhz, Mode mode, const Ft8Decode &decode);

// The decode log: every finished slot's decodes appended to one file that is
// never truncated or rewritten, since other programs and the user keep
// reading it.
class DecodeLog : public QObject
{
    Q_OBJECT

public:
    explicit DecodeLog(const QString &path, QObject *parent = nullptr);

    void setEnabled(bool enabled);
    bool isEnabled() const;

    // Appends the slot's decodes, heard on this dial frequency in this
    // mode, in one write; records that did not parse are left out. A failure
    // is told once for each kind until a write succeeds again; the decodes
    // of that slot are not kept.
    void write(qint64 slotStartMs, const QList<Ft8Decode> &decodes, double dialMhz, Mode mode);

Q_SIGNALS:
    void activity(const QString &text);

private:
    void fail(RepeatedFailure &failure, const QString &text);

    QString path;
    bool enabled = true;
    RepeatedFailure folderFailure;
    RepeatedFailure openFailure;
    RepeatedFailure writeFailure;
};
