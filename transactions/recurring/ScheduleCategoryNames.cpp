/*
 * Creates a new budget category, place or purpose from a name typed in the schedule grid. hook()
 * holds one process-wide Creator. When it is set, create passes it the trimmed name and returns
 * its result without touching the database. Otherwise the name is cut to the column's length,
 * inserted into TITLES, and its key is read back. The matching lookup list is then marked stale
 * and re-read if it is open.
 */
#include "transactions/recurring/ScheduleCategoryNames.h"

#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "transactions/PostingRules.h"

namespace ScheduleCategoryNames {

Creator& hook()
{
    // Empty until assigned; being a function-local static, it exists from the first call on.
    static Creator creator;
    return creator;
}

QVariant create(Tdm& module, const QString& titleType, const QString& text, const QString& classCode)
{
    QString name = text.trimmed();
    // Blank or whitespace-only text creates nothing and returns an invalid variant.
    if (name.isEmpty())
        return QVariant();
    if (hook())
        return hook()(titleType, name, classCode);
    if (name.size() > NameLength) {
        name.truncate(NameLength);
        module.hooks().information(
            QStringLiteral("Names can hold %1 characters; the name was shortened to \"%2\".").arg(NameLength).arg(name));
    }
    // Places and purposes go first in their lists.
    const QVariant order = titleType == QLatin1String("C1") ? QVariant() : QVariant(1);
    module.executeWrite(QStringLiteral("INSERT INTO TITLES (TITYPE, TIDSC30, TICID, TIORDER) "
                                       "VALUES (:type, :name, :class, :ord)"),
                        {{QStringLiteral("type"), titleType},
                         {QStringLiteral("name"), name},
                         {QStringLiteral("class"), classCode},
                         {QStringLiteral("ord"), order}});
    // The key is read back by type and name; MAX picks the newest row when an undeleted item of
    // the same name already exists.
    const QVariant key = module
                             .selectOne(QStringLiteral("SELECT MAX(TIID) AS TIID FROM TITLES WHERE TITYPE = :type "
                                                       "AND TIDSC30 = :name AND COALESCE(TIDEL, 0) = 0"),
                                        {{QStringLiteral("type"), titleType}, {QStringLiteral("name"), name}})
                             .value(QStringLiteral("TIID"));
    PostingState& state = module.postingRules().state();
    Dataset* lookup = nullptr;
    if (titleType == QLatin1String("C1")) {
        lookup = module.qCat1Lookup();
        state.Cat1ListStale = true;
        // Budget categories also have a dropdown list, which is refreshed only while it is open.
        if (module.qCat1Dropdown()->isActive())
            module.qCat1Dropdown()->refresh();
    } else if (titleType == QLatin1String("C2")) {
        lookup = module.qCat2Lookup();
        state.Cat2ListStale = true;
    } else if (titleType == QLatin1String("C3")) {
        lookup = module.qCat3Lookup();
        state.Cat3ListStale = true;
    }
    // Lists that are not open are left closed; the stale flag in the posting state records that
    // they changed.
    if (lookup && lookup->isActive())
        lookup->refresh();
    return key;
}

} // namespace ScheduleCategoryNames
