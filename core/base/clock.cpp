#include "core/base/clock.h"

namespace {

std::function<qint64()> &source()
{
    static std::function<qint64()> current;
    return current;
}

} // namespace

qint64 Clock::nowMs()
{
    const auto &current = source();
    return current ? current() : QDateTime::currentMSecsSinceEpoch();
}

QDateTime Clock::now()
{
    return QDateTime::fromMSecsSinceEpoch(nowMs());
}

void Clock::setSource(std::function<qint64()> newSource)
{
    source() = std::move(newSource);
}
