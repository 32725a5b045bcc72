/*
 * Maps the category lists to the custom names held in the parameter list, slots 1 to 3.
 */
#include "reference/categories/CategoryCaptions.h"

#include "shell/ParamList.h"

namespace CategoryCaptions {

QString places()
{
    return ParamList::instance().customName(1);
}

QString purposes()
{
    return ParamList::instance().customName(2);
}

QString comment()
{
    return ParamList::instance().customName(3);
}

QString ofType(const QString& titleType)
{
    if (titleType == QLatin1String("C2"))
        return places();
    if (titleType == QLatin1String("C3"))
        return purposes();
    // Every other type, C1 included, gets the fixed caption Budget.
    return QStringLiteral("Budget");
}

} // namespace CategoryCaptions
