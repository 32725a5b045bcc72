#pragma once
#include <QHash>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <vector>

// The rows of a record set, kept compact: a value becomes a QVariant only when it is read.
//
// Each row is a run of 64-bit words in an arena of chunks (no row is ever moved to make room, so
// a growing store never holds two copies of its rows): a bitmap of the cells that hold a value, a
// bitmap of the cells kept in the side pool, then one word per cell that holds a value, in
// column order (so a cell's word is found by counting the bits before it). A null cell costs one
// bit: the register's rows, whose 180 amount columns are nearly all empty, take a few hundred
// bytes instead of a QVariant per cell.
//
// A cell holds its value in the word when the value has the column's own type (whole numbers,
// doubles, valid dates, booleans, non-null text: text as an index into a table of distinct
// strings); any other value (a different type, a null date or text, a time, bytes) is kept as it
// was given in the side pool. Reading gives back exactly the QVariant that was stored.
class RowStore
{
public:
    RowStore() = default;
    explicit RowStore(std::vector<QMetaType::Type> columnTypes);

    int columnCount() const { return static_cast<int>(types_.size()); }
    int rowCount() const { return static_cast<int>(starts_.size()); }
    bool isEmpty() const { return starts_.empty(); }

    QVariant value(int row, int column) const;
    QVariantList row(int row) const;

    // Rows longer than the column count are cut, shorter ones filled with nulls.
    void append(const QVariantList& values);
    void insert(int position, const QVariantList& values);
    void replace(int row, const QVariantList& values);
    void erase(int row);
    void clear();
    void reserve(int rows);
    // Bytes held, for the benchmarks' accounting.
    size_t bytesUsed() const;

    // Builds a row cell by cell, in increasing column order, without going through QVariant (the
    // fetch path). Cells not given are null. finish() appends the row to the store.
    class Builder
    {
    public:
        explicit Builder(RowStore& store);
        void setInteger(int column, qint64 value); // for Int, LongLong and Bool columns
        void setDouble(int column, double value);
        void setDate(int column, qint64 julianDay);
        void setText(int column, const QString& text);
        void setVariant(int column, const QVariant& value); // any value, as append() keeps it
        void finish();

    private:
        void put(int column, quint64 word, bool pooled);
        RowStore& store_;
        std::vector<quint64> words_; // bitmaps, then the cells
    };

private:
    enum class Kind : quint8 { Int, LongLong, Double, Date, Text, Bool, Pooled };

    static Kind kindOf(QMetaType::Type type);
    int bitmapWords() const { return (columnCount() + 63) / 64; }
    size_t rowLength(quint64 start) const;
    const quint64* rowWords(quint64 start) const;
    // Puts a row's words at the end of the arena and returns where they start.
    quint64 place(const std::vector<quint64>& words);
    // The word of a cell that holds a value; nullptr for a null cell.
    const quint64* cellWord(int row, int column, bool* pooled) const;
    // Encodes a row at the end of the arena and returns where it starts.
    quint64 encode(const QVariantList& values);
    void encodeCell(Builder& builder, int column, const QVariant& value);
    quint32 textIndex(const QString& text);
    quint32 poolIndex(const QVariant& value);
    void dropRow(quint64 start);
    void compactIfWasteful();

    std::vector<QMetaType::Type> types_;
    std::vector<Kind> kinds_;
    std::vector<std::vector<quint64>> chunks_;
    std::vector<quint64> starts_; // chunk << 32 | word within the chunk
    size_t liveWords_ = 0;
    size_t wasted_ = 0; // words of rows replaced or erased, still in the arena
    std::vector<QString> texts_;
    QHash<QString, quint32> textIndexes_;
    std::vector<QVariant> pool_;
};
