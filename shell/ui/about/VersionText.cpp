/*
 * Returns the version text defined as a macro in version.h.
 */
#include "shell/ui/about/VersionText.h"

#include "version.h"

QString VersionText::plain()
{
    return QStringLiteral(TALLICOR_VERSION);
}
