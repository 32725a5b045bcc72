// Typed dates: one reader for every cell that takes a date.
#include "shell/DateEntry.h"

#include <gtest/gtest.h>

namespace {

// A fixed today makes two-digit years and the results independent of the clock.
const QDate Today(2026, 6, 15);

// The century chosen is the one that puts the year nearest to currentYear. With 2026, 75 gives
// 2075 (49 ahead), but 76 gives 1976, because 2076 and 1976 are both 50 away and the tie goes to
// the past. Likewise in 1999, 49 gives 1949 while 48 gives 2048. In 2090, 5 gives 2105 (15 ahead,
// against 85 back).
TEST(DateEntry, TwoDigitYearsTakeTheNearestYearToToday)
{
    const struct
    {
        int typed;
        int currentYear;
        int year;
    } cases[] = {
        {24, 2026, 2024}, {0, 2026, 2000}, {75, 2026, 2075}, {76, 2026, 1976}, {99, 2026, 1999},
        {5, 2090, 2105},  {40, 2090, 2040}, {49, 1999, 1949}, {48, 1999, 2048},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DateEntry::expandYear(c.typed, c.currentYear), c.year) << c.typed << " in " << c.currentYear;
}

// The order of day, month and year comes from the locale's shown date format. Any separator is
// accepted, but one typed entry must use the same separator throughout.
TEST(DateEntry, ReadsEveryNumericFormInTheOrderOfTheShownFormat)
{
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    const QLocale german(QLocale::German, QLocale::Germany);
    const QLocale british(QLocale::English, QLocale::UnitedKingdom);
    const struct
    {
        QLocale locale;
        QString typed;
        // Written as an invalid QDate where the entry must be refused.
        QDate date; // invalid: refused
    } cases[] = {
        // The month first where the user's dates show it first, with any separator.
        {us, QStringLiteral("1/2/24"), QDate(2024, 1, 2)},
        {us, QStringLiteral("10/12/2026"), QDate(2026, 10, 12)},
        {us, QStringLiteral("10.12.2026"), QDate(2026, 10, 12)},
        {us, QStringLiteral("10-12-26"), QDate(2026, 10, 12)},
        {us, QStringLiteral("13/1/2026"), QDate()},
        // The day first elsewhere; the C locale shows "d MMM yy".
        {german, QStringLiteral("10.12.26"), QDate(2026, 12, 10)},
        {german, QStringLiteral("1/2/24"), QDate(2024, 2, 1)},
        {british, QStringLiteral("10/12/2026"), QDate(2026, 12, 10)},
        {QLocale::c(), QStringLiteral("10/12/2026"), QDate(2026, 12, 10)},
        {QLocale::c(), QStringLiteral("10.12.2026"), QDate(2026, 12, 10)},
        // A four-digit first number is the year, whatever the order; ISO always reads.
        {us, QStringLiteral("2026/12/10"), QDate(2026, 12, 10)},
        {german, QStringLiteral("2026-12-10"), QDate(2026, 12, 10)},
        {german, QStringLiteral("  2026-02-28 "), QDate(2026, 2, 28)},
        // What is no date is refused, never guessed.
        {german, QStringLiteral("31.2.2026"), QDate()},
        {german, QStringLiteral("1.2.202"), QDate()},
        {german, QStringLiteral("1.2"), QDate()},
        {german, QStringLiteral("10/12.2026"), QDate()},
        {us, QStringLiteral("abc"), QDate()},
        {us, QString(), QDate()},
    };
    // Each case is parsed against the same fixed today, so two-digit years expand the same way
    // every run.
    for (const auto& c : cases) {
        const std::optional<QDate> date = DateEntry::parse(c.typed, c.locale, Today);
        const std::string what = c.locale.name().toStdString() + " \"" + c.typed.toStdString() + "\"";
        if (!c.date.isValid()) {
            // gtest streams the message only when the check fails, and then the optional holds a
            // date, so dereferencing it here is sound.
            EXPECT_FALSE(date.has_value()) << what << " read as " << date->toString(Qt::ISODate).toStdString();
            continue;
        }
        // Stops before dereferencing an empty optional in the next check.
        ASSERT_TRUE(date.has_value()) << what;
        EXPECT_EQ(*date, c.date) << what << " read as " << date->toString(Qt::ISODate).toStdString();
    }
}

// Every shown date must read back as itself. That only holds with a four-digit year: read against
// 2026, a shown "80" would expand to 1980 and not 2080. The leap day 2024-02-29 checks that the
// day is checked against its month and year.
TEST(DateEntry, WhatTheGridShowsReadsBackAsTheSameDate)
{
    for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale::c(), QLocale(QLocale::Japanese, QLocale::Japan)}) {
        for (const QDate& date : {QDate(1999, 12, 31), QDate(2024, 2, 29), QDate(2080, 1, 5)}) {
            const QString shown = locale.toString(date, DateEntry::displayFormat(locale));
            EXPECT_TRUE(DateEntry::displayFormat(locale).contains(QLatin1String("yyyy"))) << locale.name().toStdString();
            EXPECT_EQ(DateEntry::parse(shown, locale, Today), date) << locale.name().toStdString() << " " << shown.toStdString();
        }
    }
}

} // namespace
