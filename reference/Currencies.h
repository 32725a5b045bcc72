#pragma once
#include <QString>

class Tdm;

// Currencies, exchange rates and the default currency. The currency list (qCurrencyTitle) and the
// rates (qRates) are editable lists; the database keeps codes upper case and unique ("Currencies
// must be unique." through the central error handler when posted with Tdm::post). The default
// currency changes only while rates link it with the other currencies in use; otherwise the
// change is refused with RatesMissing and the previous default stays in force.
class Currencies
{
public:
    explicit Currencies(Tdm& module);

    static const QString RatesMissing;

    QString defaultCurrency();
    // Stores a new default currency (the PARAMS row "DefaultCurrency" through qParamsDefCurr) and
    // updates the parameter list. False, with the error box RatesMissing and the previous value
    // back in place, when the database refuses it for want of rates.
    bool setDefaultCurrency(const QString& code);

private:
    Tdm& module_;
};
