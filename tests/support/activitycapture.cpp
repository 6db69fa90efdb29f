/*
 * Puts a message handler in front of the installed one, keeps the matching lines and passes every
 * message on. The handler is a plain function without an object, so its state lives at file scope
 * and is shared by all instances.
 */
#include "activitycapture.h"

#include <QtGlobal>

namespace {

QStringList captured;
std::function<void(const QString &)> observed;
QtMessageHandler previous = nullptr;

void record(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtInfoMsg && qstrcmp(context.category, "default") == 0) {
        // Nine characters cover the time and its space: "12:34:56 Ready" becomes "Ready".
        captured << message.mid(9);
        // The line is already stored when the observer runs, so the observer finds it in lines().
        if (observed)
            observed(captured.last());
    }
    if (previous)
        previous(type, context, message);
}

} // namespace

ActivityCapture::ActivityCapture()
{
    captured.clear();
    previous = qInstallMessageHandler(record);
}

ActivityCapture::~ActivityCapture()
{
    qInstallMessageHandler(previous);
    previous = nullptr;
    observed = nullptr;
}

QStringList ActivityCapture::lines() const
{
    return captured;
}

bool ActivityCapture::contains(const QString &text) const
{
    return captured.contains(text);
}

int ActivityCapture::count(const QString &text) const
{
    return captured.count(text);
}

void ActivityCapture::clear()
{
    captured.clear();
}

void ActivityCapture::onLine(std::function<void(const QString &)> observer)
{
    observed = std::move(observer);
}
