#include "app/revision.h"

QString buildRevision()
{
    return QStringLiteral(FARLISTEN_REVISION);
}
