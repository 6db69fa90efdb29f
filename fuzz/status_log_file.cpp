// The receiver status log as the window shows it and as a session is added
// to it.
#include "fuzzinput.h"
#include "core/store/sessionrecord.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray content = fuzzBytes(data, size);
    statusHistoryLines(content);
    const std::optional<QJsonObject> root = statusLogRoot(content);
    if (!root)
        return 0;
    const ReceiverSession session{QStringLiteral("kiwi.example.org"), 8073, 14.074, 1797588900000, 12};
    statusHistoryLines(QJsonDocument(withCompletedSession(*root, session, 1797588960000)).toJson());
    return 0;
}
