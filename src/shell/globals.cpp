#include "shell/globals.h"

namespace zt {

QString gErrSource;
int gErrAnswer = 0;
QString gDBShortName;
qint32 gCurAccount = 0;
qint32 gCurAthlete = 0;

void resetGlobals()
{
    gErrSource.clear();
    gErrAnswer = 0;
    gDBShortName.clear();
    gCurAccount = 0;
    gCurAthlete = 0;
}

} // namespace zt
