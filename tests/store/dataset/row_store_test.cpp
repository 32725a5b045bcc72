// The compact row store under the record sets: every value comes back exactly as it was given
// (type and value), wherever its cell sits in a wide, sparse row, through inserts, replacements,
// removals and the arena's compaction.
#include "NamedCase.h"
#include "QtPrinters.h"
#include "store/dataset/RowStore.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

namespace {

// Same type and same value; two invalid variants are the same.
::testing::AssertionResult sameVariant(const QVariant& got, const QVariant& wanted)
{
    if (got.isValid() != wanted.isValid() || got.metaType() != wanted.metaType())
        return ::testing::AssertionFailure() << "type " << (got.isValid() ? got.metaType().name() : "invalid")
                                             << ", wanted " << (wanted.isValid() ? wanted.metaType().name() : "invalid");
    if (!wanted.isValid())
        return ::testing::AssertionSuccess();
    if (wanted.metaType().id() == QMetaType::Double) {
        const double a = got.toDouble(), b = wanted.toDouble();
        if (std::memcmp(&a, &b, sizeof a) != 0)
            return ::testing::AssertionFailure() << a << " is not bit for bit " << b;
        return ::testing::AssertionSuccess();
    }
    if (wanted.metaType().id() == QMetaType::QString && got.toString().isNull() != wanted.toString().isNull())
        return ::testing::AssertionFailure() << "null and empty text differ";
    if (got != wanted)
        return ::testing::AssertionFailure() << got.toString().toStdString() << " != " << wanted.toString().toStdString();
    return ::testing::AssertionSuccess();
}

struct CellCase : NamedCase
{
    QMetaType::Type column;
    QVariant value;
};

class RowStoreCell : public ::testing::TestWithParam<CellCase>
{
};

// Each value sits between two cells that hold values, in a column of the given type, so that a
// wrong width or a wrong type in the middle shows in its neighbours too.
TEST_P(RowStoreCell, ComesBackWithItsTypeAndValue)
{
    const CellCase& c = GetParam();
    RowStore store({QMetaType::Int, c.column, QMetaType::QString});
    store.append({42, c.value, QStringLiteral("after")});
    store.insert(0, {7, c.value, QStringLiteral("before")});
    ASSERT_EQ(store.rowCount(), 2);
    for (int row = 0; row < 2; ++row) {
        EXPECT_TRUE(sameVariant(store.value(row, 1), c.value));
        EXPECT_TRUE(sameVariant(store.row(row).at(1), c.value));
    }
    EXPECT_TRUE(sameVariant(store.value(0, 0), QVariant(7)));
    EXPECT_TRUE(sameVariant(store.value(1, 2), QVariant(QStringLiteral("after"))));
}

INSTANTIATE_TEST_SUITE_P(
    Values, RowStoreCell,
    ::testing::Values(
        CellCase{{"null"}, QMetaType::Double, QVariant()},
        CellCase{{"whole_number"}, QMetaType::Int, QVariant(-123456)},
        CellCase{{"smallest_int"}, QMetaType::Int, QVariant(std::numeric_limits<int>::min())},
        CellCase{{"large_whole_number"}, QMetaType::LongLong, QVariant(qlonglong(-9000000000000000000LL))},
        CellCase{{"amount"}, QMetaType::Double, QVariant(1234.56)},
        CellCase{{"negative_zero"}, QMetaType::Double, QVariant(-0.0)},
        CellCase{{"date"}, QMetaType::QDate, QVariant(QDate(2024, 2, 29))},
        CellCase{{"first_date"}, QMetaType::QDate, QVariant(QDate(1, 1, 1))},
        CellCase{{"null_date"}, QMetaType::QDate, QVariant(QDate())},
        CellCase{{"text"}, QMetaType::QString, QVariant(QStringLiteral("Caf\u00e9 \u20ac"))},
        CellCase{{"empty_text"}, QMetaType::QString, QVariant(QStringLiteral(""))},
        CellCase{{"null_text"}, QMetaType::QString, QVariant(QString())},
        CellCase{{"flag"}, QMetaType::Bool, QVariant(true)},
        CellCase{{"text_in_a_number_column"}, QMetaType::Int, QVariant(QStringLiteral("12"))},
        CellCase{{"double_in_a_whole_number_column"}, QMetaType::Int, QVariant(2.5)},
        CellCase{{"int_in_a_large_number_column"}, QMetaType::LongLong, QVariant(5)},
        CellCase{{"date_and_time_in_a_date_column"}, QMetaType::QDate,
                 QVariant(QDateTime(QDate(2024, 5, 1), QTime(13, 45)))},
        CellCase{{"time"}, QMetaType::QTime, QVariant(QTime(23, 59, 58, 999))},
        CellCase{{"bytes"}, QMetaType::QByteArray, QVariant(QByteArray("\0\x01\xff", 3))}),
    CaseName());

// The register's rows: 210 columns, a handful of values, some of them on either side of the
// bitmap words' edges (63/64, 127/128).
TEST(RowStore, WideSparseRowsFindEveryCell)
{
    constexpr int Columns = 210;
    std::vector<QMetaType::Type> types(Columns, QMetaType::Double);
    types[0] = QMetaType::Int;
    types[1] = QMetaType::QDate;
    RowStore store(types);
    const std::vector<int> filled = {0, 1, 2, 62, 63, 64, 65, 127, 128, 191, 192, 209};
    for (int row = 0; row < 50; ++row) {
        QVariantList values(Columns);
        for (int column : filled) {
            if (column == 0)
                values[column] = row;
            else if (column == 1)
                values[column] = QDate(2020, 1, 1).addDays(row);
            else if ((row + column) % 3 != 0) // not every listed cell in every row
                values[column] = row * 1000.0 + column + 0.25;
        }
        store.append(values);
    }
    for (int row = 0; row < 50; ++row) {
        for (int column = 0; column < Columns; ++column) {
            QVariant wanted;
            if (column == 0)
                wanted = row;
            else if (column == 1)
                wanted = QDate(2020, 1, 1).addDays(row);
            else if (std::find(filled.begin(), filled.end(), column) != filled.end() && (row + column) % 3 != 0)
                wanted = row * 1000.0 + column + 0.25;
            ASSERT_TRUE(sameVariant(store.value(row, column), wanted)) << "row " << row << " column " << column;
        }
    }
    // A register row of 210 cells with 30 values keeps them in well under a kilobyte (a QVariant
    // per cell took about seven).
    EXPECT_LT(store.bytesUsed() / 50, 400u);
}

TEST(RowStore, RowsOfTheWrongLengthAreFilledOrCutAndOutsideCellsAreNull)
{
    RowStore store({QMetaType::Int, QMetaType::QString});
    store.append({1});
    store.append({2, QStringLiteral("b"), QStringLiteral("beyond")});
    EXPECT_EQ(store.row(0), (QVariantList{1, QVariant()}));
    EXPECT_EQ(store.row(1), (QVariantList{2, QStringLiteral("b")}));
    EXPECT_FALSE(store.value(1, 2).isValid());
    EXPECT_FALSE(store.value(2, 0).isValid());
    EXPECT_FALSE(store.value(-1, 0).isValid());
    EXPECT_TRUE(store.row(5).isEmpty());
}

// Random inserts, replacements (with more or fewer values than before) and removals checked
// against a plain list of rows, long enough for the arena to be compacted several times.
TEST(RowStore, EditsMatchAPlainListOfRows)
{
    const std::vector<QMetaType::Type> types = {QMetaType::Int, QMetaType::QString, QMetaType::Double,
                                                QMetaType::Double, QMetaType::QDate};
    RowStore store(types);
    std::vector<QVariantList> plain;
    std::mt19937 random(20240229);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const QStringList words = {QStringLiteral("rent"), QStringLiteral("food"), QString(), QStringLiteral("")};
    const auto makeRow = [&](int id) {
        QVariantList row{id, QVariant(), QVariant(), QVariant(), QVariant()};
        if (pick(3))
            row[1] = words[pick(words.size())];
        if (pick(2))
            row[2] = pick(100000) / 100.0;
        if (pick(4) == 0)
            row[3] = QStringLiteral("not a number"); // a value of another type than the column's
        if (pick(2))
            row[4] = QDate(2015, 1, 1).addDays(pick(4000));
        return row;
    };
    for (int step = 0; step < 20000; ++step) {
        const int size = static_cast<int>(plain.size());
        const int action = size < 20 ? 0 : pick(4);
        if (action == 0) {
            const int at = pick(size + 1);
            const QVariantList row = makeRow(step);
            store.insert(at, row);
            plain.insert(plain.begin() + at, row);
        } else if (action == 3) {
            const int at = pick(size);
            store.erase(at);
            plain.erase(plain.begin() + at);
        } else {
            const int at = pick(size);
            const QVariantList row = makeRow(step);
            store.replace(at, row);
            plain[static_cast<size_t>(at)] = row;
        }
    }
    ASSERT_EQ(store.rowCount(), static_cast<int>(plain.size()));
    for (int row = 0; row < store.rowCount(); ++row) {
        for (int column = 0; column < static_cast<int>(types.size()); ++column)
            ASSERT_TRUE(sameVariant(store.value(row, column), plain[static_cast<size_t>(row)][column]))
                << "row " << row << " column " << column;
    }
}

TEST(RowStore, TheBuilderStoresWhatAppendWouldStore)
{
    RowStore built({QMetaType::Int, QMetaType::LongLong, QMetaType::Double, QMetaType::QDate, QMetaType::QString,
                    QMetaType::QTime});
    RowStore::Builder row(built);
    row.setInteger(0, -5);
    row.setInteger(1, 1LL << 40);
    row.setDouble(2, 0.1);
    row.setDate(3, QDate(1999, 12, 31).toJulianDay());
    row.setText(4, QStringLiteral("x"));
    row.setVariant(5, QTime(1, 2, 3));
    row.finish();
    row.setText(4, QString()); // a row of one null text: not the empty text
    row.finish();
    ASSERT_EQ(built.rowCount(), 2);
    const QVariantList first{-5, qlonglong(1LL << 40), 0.1, QDate(1999, 12, 31), QStringLiteral("x"), QTime(1, 2, 3)};
    for (int column = 0; column < 6; ++column)
        EXPECT_TRUE(sameVariant(built.value(0, column), first[column])) << column;
    EXPECT_TRUE(sameVariant(built.value(1, 4), QVariant(QString())));
    EXPECT_FALSE(built.value(1, 0).isValid());
}

} // namespace
