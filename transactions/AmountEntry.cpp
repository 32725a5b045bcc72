#include "transactions/AmountEntry.h"

#include "shell/Rounding.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/dataset/FieldValue.h"
#include "store/dataset/RecordSet.h"

#include <cmath>

const QString AmountEntry::RoundingNotice = QStringLiteral(
    "All amounts are automatically rounded. You can turn off rounding in program preferences "
    "(Menu 'File' -> 'Options' -> 'Transactions' tab.");

double AmountEntry::normalized(const QVariant& typed, int roundingCode)
{
    if (FieldValue::isNull(typed))
        return 0.0;
    const double value = std::fabs(typed.toDouble());
    const double rounded = Rounding::amount(value, roundingCode);
    return rounded == 0.0 ? 0.0 : rounded; // never -0
}

double AmountEntry::apply(RecordSet& records, const QString& field, const ModuleHooks& hooks)
{
    Settings& settings = Settings::instance();
    const QVariant typed = records.value(field);
    const double stored = normalized(typed, settings.roundAmounts);
    if (FieldValue::isNull(typed) || typed.toDouble() != stored)
        records.setValue(field, stored);
    if (settings.firstRounding && settings.roundAmounts != 0 && !records.inNewRecord()) {
        settings.firstRounding = false; // before the box: a change made while it shows must not ask again
        hooks.information(RoundingNotice);
    }
    return stored;
}
