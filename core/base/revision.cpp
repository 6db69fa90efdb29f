#include "core/base/revision.h"

#include "buildrevision.h"

QString programVersion()
{
    return QStringLiteral(FARLISTEN_VERSION);
}

QString buildRevision()
{
    return QStringLiteral(FARLISTEN_REVISION);
}
