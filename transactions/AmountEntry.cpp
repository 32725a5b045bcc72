/*
 * Turns a typed amount into the value to store, and on the first rounding of an existing row shows
 * the user once how amounts are rounded.
 */
#include "transactions/AmountEntry.h"

#include "shell/Rounding.h"
#include "shell/Settings.h"
#include "store/DataModule.h"
#include "store/dataset/FieldValue.h"
#include "store/dataset/RecordSet.h"

#include <cmath>

QString AmountEntry::roundingNotice(int roundingCode)
{
    // The codes of "Round Amounts"; anything else keeps cents and needs no notice.
    QString how;
    switch (roundingCode) {
    case 1: how = QStringLiteral("to whole numbers"); break;
    case 2: how = QStringLiteral("to the nearest 5"); break;
    case 3: how = QStringLiteral("to the nearest 10"); break;
    default: how = QStringLiteral("to cents"); break;
    }
    // Codes 1 to 3 round to whole units, so the example in the notice is printed with no decimals;
    // every other code prints two.
    const bool whole = roundingCode >= 1 && roundingCode <= 3;
    return QStringLiteral("All amounts are automatically rounded. Each amount is rounded %1: 123.45 is stored as %2.\n"
                          "To change this or to turn rounding off, choose \"Round Amounts:\" in program "
                          "preferences (Menu 'File' -> 'Options' -> 'Transactions' tab).")
        .arg(how, QString::number(Rounding::amount(123.45, roundingCode), 'f', whole ? 0 : 2));
}

// Built once, during static initialization, with rounding code 2.
const QString AmountEntry::RoundingNotice = AmountEntry::roundingNotice(2);

double AmountEntry::normalized(const QVariant& typed, int roundingCode, Sign sign)
{
    if (FieldValue::isNull(typed))
        return 0.0;
    const double value = sign == Sign::Kept ? typed.toDouble() : std::fabs(typed.toDouble());
    const double rounded = Rounding::amount(value, roundingCode);
    // -0.0 compares equal to 0.0, so a negative value that rounds to zero with the sign kept is
    // stored as plain 0.
    return rounded == 0.0 ? 0.0 : rounded; // never -0
}

double AmountEntry::apply(RecordSet& records, const QString& field, const ModuleHooks& hooks, Sign sign)
{
    Settings& settings = Settings::instance();
    const QVariant typed = records.value(field);
    const double stored = normalized(typed, settings.roundAmounts, sign);
    // The field is written only when the cell was null or its value differs from the stored one;
    // otherwise no setValue happens, so no further field-change dispatch is triggered.
    if (FieldValue::isNull(typed) || typed.toDouble() != stored)
        records.setValue(field, stored);
    // The notice needs rounding to be on (code not 0) and an existing row, so starting values of a
    // new row never trigger it.
    if (settings.firstRounding && settings.roundAmounts != 0 && !records.inNewRecord()) {
        settings.firstRounding = false; // before the box: a change made while it shows must not ask again
        hooks.information(roundingNotice(settings.roundAmounts));
    }
    return stored;
}
