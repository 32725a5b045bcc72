/*
 * Tests the name-value list built from settings rows. TRCustomName rows only set captions and
 * never become list lines, other rows keep their insertion order, names match without regard to
 * case, and lookups of missing names fall back to defaults.
 */
#include "shell/ParamList.h"

#include <gtest/gtest.h>

namespace {

// customName falls back to a per-index default when a caption was never set or was stored empty: 2
// gives "Category", and 1 stored empty gives "Place".
TEST(ParamList, CaptionRowsSetCaptionsAndNeverEnterTheList)
{
    ParamList params;
    params.addRow(QStringLiteral("DefaultCurrency"), QStringLiteral("EUR"));
    params.addRow(QStringLiteral("TRCustomName1"), QStringLiteral("Shop"));
    params.addRow(QStringLiteral("TRCustomName3"), QStringLiteral("Note"));
    params.addRow(QStringLiteral("YearBegins"), QStringLiteral("7"));

    EXPECT_EQ(params.lines(), QStringList({QStringLiteral("DefaultCurrency=EUR"), QStringLiteral("YearBegins=7")}));
    EXPECT_FALSE(params.contains(QStringLiteral("TRCustomName1")));
    EXPECT_EQ(params.customName(1), QStringLiteral("Shop"));
    EXPECT_EQ(params.customName(2), QStringLiteral("Category")); // never set
    EXPECT_EQ(params.customName(3), QStringLiteral("Note"));
    EXPECT_EQ(params.yearBegins(), 7);

    // A new read empties the list; a caption row stored empty shows the default caption.
    params.clear();
    params.addRow(QStringLiteral("TRCustomName1"), QString());
    EXPECT_TRUE(params.lines().isEmpty());
    EXPECT_EQ(params.customName(1), QStringLiteral("Place"));
    EXPECT_EQ(params.customName(3), QStringLiteral("Note"));
    // After clear(), the YearBegins row is gone and yearBegins() falls back to 1.
    EXPECT_EQ(params.yearBegins(), 1);
}

// Only the exact text "True" turns a flag on. Other casings, "1", a trailing blank, an empty value
// and a missing name all read as off.
TEST(ParamList, FlagIsOnOnlyForExactlyTrue)
{
    ParamList params;
    const QStringList values = {QStringLiteral("True"), QStringLiteral("true"), QStringLiteral("TRUE"),
                                QStringLiteral("1"), QStringLiteral("True "), QString()};
    for (int i = 0; i < values.size(); ++i)
        params.addRow(QStringLiteral("Flag%1").arg(i), values[i]);
    EXPECT_TRUE(params.flag(QStringLiteral("Flag0")));
    for (int i = 1; i < values.size(); ++i)
        EXPECT_FALSE(params.flag(QStringLiteral("Flag%1").arg(i))) << values[i].toStdString();
    EXPECT_FALSE(params.flag(QStringLiteral("Missing")));
}

// An existing entry keeps its stored key spelling and its position even when set through a
// differently cased name; an unknown name is appended at the end. setFlag stores "True", and
// value() of a missing name is an empty QString.
TEST(ParamList, SetValueChangesTheEntryInPlaceOrAppends)
{
    ParamList params;
    params.addRow(QStringLiteral("EnableReimbursements"), QStringLiteral("False"));
    params.addRow(QStringLiteral("RecurringHorizonDays"), QStringLiteral("31"));
    params.setFlag(QStringLiteral("enablereimbursements"), true); // names match without regard to case
    params.setValue(QStringLiteral("YearBegins"), QStringLiteral("4"));

    EXPECT_EQ(params.lines(), QStringList({QStringLiteral("EnableReimbursements=True"),
                                           QStringLiteral("RecurringHorizonDays=31"), QStringLiteral("YearBegins=4")}));
    EXPECT_TRUE(params.flag(QStringLiteral("EnableReimbursements")));
    EXPECT_EQ(params.value(QStringLiteral("Missing")), QString());
}

} // namespace
