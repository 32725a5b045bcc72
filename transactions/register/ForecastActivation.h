#pragma once
#include <QList>

class Tdm;

// Turns forecast rows into actual transactions (ACTIVATEFUTURETRANSACTIONS for each, which keeps
// the row's key, date, type, categories, amounts and comment) in one database transaction: all of
// them or none. A database error is rolled back and raised after the central handler saw it.
namespace ForecastActivation {

inline constexpr char EmptyForecastWarning[] =
    "No records selected.\r\nSelect Transaction(s) from the bottom grid.\r\n\r\nNote:  Go to Setup -> Scheduled "
    "Transactions screen to generate Transaction Forecast.";
inline constexpr char ColumnsSelectedWarning[] =
    "No records selected.\r\nSelect Forecasted Transactions at the bottom of the screen.";

void activate(Tdm& module, const QList<int>& forecastIds);

} // namespace ForecastActivation
