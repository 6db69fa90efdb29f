#pragma once

#include "core/decode/decodelines.h"
#include "core/base/repeatedfailure.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// One decode as WSJT-X writes it to its ALL.TXT, without the line end, so
// the tools that read WSJT-X's log read ours: slot start, dial MHz, "Rx FT8",
// SNR, DT, DF and the message as the table shows it.
QString decodeLogLine(qint64 slotStartMs, double dialMhz, const Ft8Decode &decode);

// The decode log: every finished slot's decodes appended to one file that is
// never truncated or rewritten, since other programs and the user keep
// reading it.
class DecodeLog : public QObject
{
public:
    using LogFunction = std::function<void(const QString &text)>;

    DecodeLog(const QString &path, LogFunction log, QObject *parent = nullptr);

    void setEnabled(bool enabled);
    bool isEnabled() const;

    // Appends the slot's decodes in one write; records that did not parse
    // are left out. A failure is reported once for each kind until a write
    // succeeds again; the decodes of that slot are not kept.
    void write(qint64 slotStartMs, const QList<Ft8Decode> &decodes, double dialMhz);

private:
    void fail(RepeatedFailure &failure, const QString &text);

    QString path;
    LogFunction log;
    bool enabled = true;
    RepeatedFailure folderFailure;
    RepeatedFailure openFailure;
    RepeatedFailure writeFailure;
};
