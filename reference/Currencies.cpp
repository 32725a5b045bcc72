/*
 * Reads and writes the default currency, which is kept in the PARAMS row 'DefaultCurrency'. When
 * the database refuses a new value because rates are missing, the change is turned back with a
 * message.
 */
#include "reference/Currencies.h"

#include "shell/ParamList.h"
#include "store/DataModule.h"
#include "store/dataset/Dataset.h"
#include "store/db/DbError.h"

const QString Currencies::RatesMissing = QStringLiteral(
    "Can't change default currency. Rates missing.\n\rSetup rates between the new default currency and all the "
    "other currencies.");

namespace {

const QString PADATA = QStringLiteral("PADATA");

} // namespace

Currencies::Currencies(Tdm& module) : module_(module) {}

QString Currencies::defaultCurrency()
{
    return module_.selectOne(QStringLiteral("SELECT PADATA FROM PARAMS WHERE PANAME = 'DefaultCurrency'"))
        .value(PADATA)
        .toString()
        .trimmed();
}

bool Currencies::setDefaultCurrency(const QString& code)
{
    Dataset* param = module_.qParamsDefCurr();
    if (!param->isActive())
        param->open();
    // With no row there is nothing to edit, so a missing parameter is an error rather than an
    // insert.
    if (param->isEmpty())
        throw DbError(QStringLiteral("The parameter DefaultCurrency is missing."));
    param->edit();
    param->setValue(PADATA, code.trimmed().toUpper());
    try {
        param->post();
    } catch (const DbError& error) {
        // Only the rates refusal, recognised by CURRENCY_DEF_RATES. in the message, becomes a
        // false return. Any other database error goes on to the caller.
        if (!error.text().contains(QLatin1String("CURRENCY_DEF_RATES.")))
            throw;
        param->cancel(); // the previous default currency is back
        module_.hooks().error(RatesMissing);
        return false;
    }
    // The parameter list is updated only after the post succeeded, and it takes the value as
    // stored.
    ParamList::instance().setValue(QLatin1String(ParamList::DefaultCurrency), param->value(PADATA).toString().trimmed());
    return true;
}
