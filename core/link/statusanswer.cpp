#include "core/link/statusanswer.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// The receiver's id on either proxy, empty for any other host.
QString proxyId(const QString &host)
{
    static const QRegularExpression proxy(QStringLiteral("^([a-z0-9-]+)\\.proxy2?\\.kiwisdr\\.com$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return proxy.match(host).captured(1).toLower();
}

bool sameReceiver(const QString &from, const QString &to)
{
    if (from.compare(to, Qt::CaseInsensitive) == 0)
        return true;
    const QString id = proxyId(from);
    return !id.isEmpty() && id == proxyId(to);
}

} // namespace

bool isProxyHost(const QString &host)
{
    return !proxyId(host).isEmpty();
}

RedirectStep followRedirect(const ReceiverAddress &from, const QString &location, int userPort,
                            int redirectsTaken)
{
    RedirectStep step;
    if (redirectsTaken >= maxStatusRedirects) {
        step.refusal = QStringLiteral("The receiver redirects more than %1 times; not followed")
                           .arg(maxStatusRedirects);
        return step;
    }
    QUrl base;
    base.setScheme(QStringLiteral("http"));
    base.setHost(from.host);
    base.setPort(from.port);
    base.setPath(QStringLiteral("/status"));
    const QUrl target = base.resolved(QUrl(location.trimmed()));
    const bool plain = target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("ws");
    if (location.trimmed().isEmpty() || !target.isValid() || !plain || target.host().isEmpty()) {
        step.refusal = QStringLiteral("The receiver's redirect names no receiver it can be reached at");
        return step;
    }
    if (!sameReceiver(from.host, target.host())) {
        step.refusal = QStringLiteral("The receiver redirects to another host, %1; not followed")
                           .arg(target.host());
        return step;
    }
    step.follow = true;
    step.target = {target.host(), target.port(userPort)};
    return step;
}

StatusVerdict judgeStatusAnswer(const ReceiverAddress &from, int userPort, int redirectsTaken,
                                int httpCode, const QString &location, const ReceiverStatus &status)
{
    StatusVerdict verdict;
    if (httpCode == 301 || httpCode == 307 || httpCode == 308) {
        const RedirectStep step = followRedirect(from, location, userPort, redirectsTaken);
        verdict.kind = step.follow ? StatusVerdict::Follow : StatusVerdict::Stop;
        verdict.target = step.target;
        verdict.text = step.refusal;
    } else if (httpCode == 404 && isProxyHost(from.host)) {
        verdict.kind = StatusVerdict::Stop;
        verdict.text = QStringLiteral("Receiver not online at the proxy");
    } else if (httpCode == 200) {
        verdict.text = statusStopText(status);
        verdict.kind = verdict.text.isEmpty() ? StatusVerdict::Probe : StatusVerdict::Stop;
    }
    return verdict;
}

ReceiverAddress namedReceiver(const QString &url, int userPort)
{
    const QString text = url.trimmed();
    const QUrl named(text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text);
    const bool plain = named.scheme() == QLatin1String("http") || named.scheme() == QLatin1String("ws");
    if (text.isEmpty() || !named.isValid() || !plain || named.host().isEmpty())
        return {};
    return {named.host(), named.port(userPort)};
}
