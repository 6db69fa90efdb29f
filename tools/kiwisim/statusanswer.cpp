#include "kiwisim/statusanswer.h"

#include <QList>

namespace StatusAnswer {

QByteArray withUsers(const QByteArray &body, int users, int usersMax)
{
    QList<QByteArray> lines = body.split('\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    const QList<QPair<QByteArray, int>> counts{{"users=", users}, {"users_max=", usersMax}};
    for (const auto &count : counts) {
        const QByteArray line = count.first + QByteArray::number(count.second);
        auto it = std::find_if(lines.begin(), lines.end(),
                               [&](const QByteArray &given) { return given.startsWith(count.first); });
        if (it != lines.end())
            *it = line;
        else
            lines << line;
    }
    if (!lines.isEmpty() && lines.first().isEmpty())
        lines.removeFirst();
    return lines.join('\n') + '\n';
}

} // namespace StatusAnswer
