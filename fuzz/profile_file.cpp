// A profile file as the program reads it, and written back.
#include "fuzzinput.h"
#include "core/store/profile.h"

#include <QJsonDocument>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(fuzzBytes(data, size), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return 0;
    Profile::mistypedKeys(document.object());
    // Merging starts from a default profile, both here and for the rewritten text below, so the
    // two can be compared: a value that toJson() loses or alters shows up as a difference.
    const Profile profile = Profile().merged(document.object());
    const QByteArray written = indentedJson(profile.toJson());
    if (!(Profile().merged(QJsonDocument::fromJson(written).object()) == profile))
        __builtin_trap();
    return 0;
}
