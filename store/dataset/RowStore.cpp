/*
 * Implements the compact row store. Writing goes through Builder, which sets bits in two bitmaps
 * and appends one word per non-null cell; finish hands those words to place, which copies them
 * into the arena. Reading finds a cell's word through cellWord, which counts bitmap bits, and
 * turns it back into a QVariant using the column's kind, the text table or the pool. replace and
 * erase only mark old words as wasted. compactIfWasteful rebuilds the arena once the wasted words
 * outweigh the live ones.
 */
#include "store/dataset/RowStore.h"

#include <QDate>
#include <bit>

// kinds_ runs parallel to types_ and is computed once, so each read switches on a small enum.
RowStore::RowStore(std::vector<QMetaType::Type> columnTypes) : types_(std::move(columnTypes))
{
    kinds_.reserve(types_.size());
    for (QMetaType::Type type : types_)
        kinds_.push_back(kindOf(type));
}

RowStore::Kind RowStore::kindOf(QMetaType::Type type)
{
    switch (type) {
    case QMetaType::Int:
        return Kind::Int;
    case QMetaType::LongLong:
        return Kind::LongLong;
    case QMetaType::Double:
        return Kind::Double;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::QString:
        return Kind::Text;
    case QMetaType::Bool:
        return Kind::Bool;
    default:
        // Any type not listed here, such as a time or bytes, is always kept in the pool.
        return Kind::Pooled;
    }
}

// --- reading ----------------------------------------------------------------------------------

const quint64* RowStore::cellWord(int row, int column, bool* pooled) const
{
    // Out-of-range positions read as a null cell.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount())
        return nullptr;
    const quint64* base = rowWords(starts_[static_cast<size_t>(row)]);
    const int word = column >> 6;
    const quint64 bit = quint64(1) << (column & 63);
    if (!(base[word] & bit))
        return nullptr;
    // Finds the cell's word by counting value bits. For column 70, word is 1 and bit is 1<<6. With
    // 3 bits set in base[0] and 2 bits below column 70 in base[1], before is 5. With 2 bitmap
    // words per bitmap, the cell's word is base[4 + 5].
    size_t before = static_cast<size_t>(std::popcount(base[word] & (bit - 1)));
    for (int i = 0; i < word; ++i)
        before += static_cast<size_t>(std::popcount(base[i]));
    const int words = bitmapWords();
    *pooled = (base[words + word] & bit) != 0;
    return base + 2 * words + before;
}

QVariant RowStore::value(int row, int column) const
{
    bool pooled = false;
    const quint64* word = cellWord(row, column, &pooled);
    if (!word)
        return QVariant();
    // This check comes before the kind switch, because a pooled cell holds a pool index whatever
    // its column's kind.
    if (pooled)
        return pool_[static_cast<size_t>(*word)];
    switch (kinds_[static_cast<size_t>(column)]) {
    case Kind::Int:
        // setInteger stores the integer as two's complement, so it is cast back through qint64 and
        // negative values survive.
        return QVariant(static_cast<int>(static_cast<qint64>(*word)));
    case Kind::LongLong:
        return QVariant(static_cast<qlonglong>(*word));
    case Kind::Double:
        return QVariant(std::bit_cast<double>(*word));
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(static_cast<qint64>(*word)));
    case Kind::Text:
        return QVariant(texts_[static_cast<size_t>(*word)]);
    case Kind::Bool:
        return QVariant(*word != 0);
    case Kind::Pooled:
        break;
    }
    return pool_[static_cast<size_t>(*word)];
}

QVariantList RowStore::row(int row) const
{
    QVariantList values;
    if (row < 0 || row >= rowCount())
        return values;
    values.reserve(columnCount());
    for (int column = 0; column < columnCount(); ++column)
        values.append(value(row, column));
    return values;
}

const quint64* RowStore::rowWords(quint64 start) const
{
    // The upper 32 bits select the chunk and the lower 32 bits give the word offset. For example,
    // (2 << 32) | 100 is word 100 of chunks_[2].
    return chunks_[static_cast<size_t>(start >> 32)].data() + (start & 0xffffffffu);
}

size_t RowStore::rowLength(quint64 start) const
{
    const quint64* base = rowWords(start);
    const int words = bitmapWords();
    size_t cells = 0;
    for (int i = 0; i < words; ++i)
        cells += static_cast<size_t>(std::popcount(base[i]));
    // The length is two bitmaps plus one word per set value bit. With 180 columns, each bitmap
    // takes 3 words, so a row with 4 values is 6 + 4 = 10 words.
    return 2 * static_cast<size_t>(words) + cells;
}

size_t RowStore::bytesUsed() const
{
    // Counts reserved capacities, so slack is included. The text hash and any heap data held by
    // pooled QVariants are not counted.
    size_t bytes = starts_.capacity() * sizeof(quint64) + pool_.capacity() * sizeof(QVariant) +
                   texts_.capacity() * sizeof(QString);
    for (const std::vector<quint64>& chunk : chunks_)
        bytes += chunk.capacity() * sizeof(quint64);
    for (const QString& text : texts_)
        bytes += static_cast<size_t>(text.capacity()) * sizeof(QChar);
    return bytes;
}

// --- writing ----------------------------------------------------------------------------------

RowStore::Builder::Builder(RowStore& store) : store_(store)
{
    // Both bitmaps start at zero; cell words are appended after them.
    words_.assign(2 * static_cast<size_t>(store.bitmapWords()), 0);
}

void RowStore::Builder::put(int column, quint64 word, bool pooled)
{
    if (column < 0 || column >= store_.columnCount())
        return;
    // Cell words are appended in call order, so columns must come in increasing order, each once,
    // for cellWord's bit counting to land on the right word. Columns out of range are ignored.
    const size_t bitmap = static_cast<size_t>(column >> 6);
    const quint64 bit = quint64(1) << (column & 63);
    words_[bitmap] |= bit;
    if (pooled)
        words_[static_cast<size_t>(store_.bitmapWords()) + bitmap] |= bit;
    words_.push_back(word);
}

void RowStore::Builder::setInteger(int column, qint64 value)
{
    put(column, static_cast<quint64>(value), false);
}

void RowStore::Builder::setDouble(int column, double value)
{
    put(column, std::bit_cast<quint64>(value), false);
}

void RowStore::Builder::setDate(int column, qint64 julianDay)
{
    put(column, static_cast<quint64>(julianDay), false);
}

void RowStore::Builder::setText(int column, const QString& text)
{
    if (text.isNull()) { // a null text differs from an empty one: kept as given
        setVariant(column, QVariant(text));
        return;
    }
    // Equal strings share one entry in the text table, so a repeated value costs one word per
    // cell.
    put(column, store_.textIndex(text), false);
}

void RowStore::Builder::setVariant(int column, const QVariant& value)
{
    // An invalid QVariant leaves the cell null.
    if (!value.isValid())
        return;
    put(column, store_.poolIndex(value), true);
}

void RowStore::Builder::finish()
{
    store_.starts_.push_back(store_.place(words_));
    // Resetting here lets one Builder build row after row, which is how RowFetch uses it.
    words_.assign(2 * static_cast<size_t>(store_.bitmapWords()), 0);
}

// Chunks start small (most record sets are short lists) and grow to a fixed size.
quint64 RowStore::place(const std::vector<quint64>& words)
{
    constexpr size_t FirstChunk = 256, LargestChunk = size_t(1) << 16;
    // A new chunk starts whenever the row would exceed the current chunk's capacity. A chunk
    // therefore never reallocates, and earlier starts and row pointers stay valid.
    if (chunks_.empty() || chunks_.back().size() + words.size() > chunks_.back().capacity()) {
        // Capacities go 256, 512, 1024 and so on, reaching 65536 at the ninth chunk and staying
        // there. A row longer than that gets a chunk of its own length.
        const size_t grown = chunks_.empty() ? FirstChunk : std::min(LargestChunk, chunks_.back().capacity() * 2);
        chunks_.emplace_back();
        chunks_.back().reserve(std::max(grown, words.size()));
    }
    std::vector<quint64>& chunk = chunks_.back();
    const quint64 start = (static_cast<quint64>(chunks_.size() - 1) << 32) | chunk.size();
    chunk.insert(chunk.end(), words.begin(), words.end());
    liveWords_ += words.size();
    return start;
}

quint32 RowStore::textIndex(const QString& text)
{
    // Strings are looked up first; only unseen text gets a new index.
    const auto it = textIndexes_.constFind(text);
    if (it != textIndexes_.constEnd())
        return *it;
    const auto index = static_cast<quint32>(texts_.size());
    texts_.push_back(text);
    textIndexes_.insert(text, index);
    return index;
}

quint32 RowStore::poolIndex(const QVariant& value)
{
    // The pool has no sharing and nothing is removed. Each pooled cell adds an entry, even when
    // the same value is already there.
    pool_.push_back(value);
    return static_cast<quint32>(pool_.size() - 1);
}

void RowStore::encodeCell(Builder& builder, int column, const QVariant& value)
{
    if (!value.isValid())
        return;
    const int id = value.metaType().id();
    // The word form is used only when the QVariant's type id equals the column's type, which keeps
    // reads exact. For example, an int given to a LongLong column is pooled and reads back as an
    // int, and an invalid date is pooled as given.
    switch (kinds_[static_cast<size_t>(column)]) {
    case Kind::Int:
        if (id == QMetaType::Int)
            return builder.setInteger(column, value.toInt());
        break;
    case Kind::LongLong:
        if (id == QMetaType::LongLong)
            return builder.setInteger(column, value.toLongLong());
        break;
    case Kind::Double:
        if (id == QMetaType::Double)
            return builder.setDouble(column, value.toDouble());
        break;
    case Kind::Date:
        if (id == QMetaType::QDate && value.toDate().isValid())
            return builder.setDate(column, value.toDate().toJulianDay());
        break;
    case Kind::Text:
        if (id == QMetaType::QString)
            return builder.setText(column, value.toString());
        break;
    case Kind::Bool:
        if (id == QMetaType::Bool)
            return builder.setInteger(column, value.toBool() ? 1 : 0);
        break;
    case Kind::Pooled:
        break;
    }
    builder.setVariant(column, value);
}

quint64 RowStore::encode(const QVariantList& values)
{
    // Reuses Builder, whose finish pushes the start onto starts_. That start is popped again so
    // the caller decides where the row goes. Missing trailing values stay null, and extra values
    // are never read.
    Builder builder(*this);
    const int count = std::min(columnCount(), static_cast<int>(values.size()));
    for (int column = 0; column < count; ++column)
        encodeCell(builder, column, values[column]);
    builder.finish();
    const quint64 start = starts_.back();
    starts_.pop_back();
    return start;
}

void RowStore::append(const QVariantList& values)
{
    const quint64 start = encode(values);
    starts_.push_back(start);
}

void RowStore::insert(int position, const QVariantList& values)
{
    // A position of -5 becomes 0, and a position past the end appends the row.
    position = std::clamp(position, 0, rowCount());
    const quint64 start = encode(values);
    starts_.insert(starts_.begin() + position, start);
}

void RowStore::replace(int row, const QVariantList& values)
{
    if (row < 0 || row >= rowCount())
        return;
    // The new words are placed first, and only then are the old ones marked as wasted; they stay
    // in the arena until compaction.
    const quint64 start = encode(values);
    dropRow(starts_[static_cast<size_t>(row)]);
    starts_[static_cast<size_t>(row)] = start;
    compactIfWasteful();
}

void RowStore::erase(int row)
{
    if (row < 0 || row >= rowCount())
        return;
    dropRow(starts_[static_cast<size_t>(row)]);
    starts_.erase(starts_.begin() + row);
    compactIfWasteful();
}

void RowStore::dropRow(quint64 start)
{
    const size_t length = rowLength(start);
    // Only the bookkeeping moves from live to wasted; no memory is freed here.
    wasted_ += length;
    liveWords_ -= length;
}

// Rows replaced or erased leave their words behind; once they are most of the arena, the live
// rows are copied into fresh chunks.
void RowStore::compactIfWasteful()
{
    // Compaction needs at least 4096 wasted words and no fewer wasted than live words. For
    // example, 5000 wasted against 4000 live compacts, while 3000 wasted does not.
    if (wasted_ < 4096 || wasted_ < liveWords_)
        return;
    RowStore fresh(types_);
    // The text table and pool move over unchanged, so the indexes inside the copied row words stay
    // valid. fresh starts with nothing wasted.
    fresh.texts_ = std::move(texts_);
    fresh.textIndexes_ = std::move(textIndexes_);
    fresh.pool_ = std::move(pool_);
    fresh.starts_.reserve(starts_.size());
    std::vector<quint64> words;
    for (quint64 start : starts_) {
        const quint64* base = rowWords(start);
        words.assign(base, base + rowLength(start));
        fresh.starts_.push_back(fresh.place(words));
    }
    *this = std::move(fresh);
}

void RowStore::clear()
{
    chunks_.clear();
    // shrink_to_fit gives the memory back, not just the contents.
    chunks_.shrink_to_fit();
    starts_.clear();
    starts_.shrink_to_fit();
    liveWords_ = 0;
    wasted_ = 0;
    texts_.clear();
    textIndexes_.clear();
    pool_.clear();
}

void RowStore::reserve(int rows)
{
    // A negative count reserves nothing. Only the row index is reserved; arena chunks are still
    // allocated as rows arrive.
    starts_.reserve(static_cast<size_t>(std::max(0, rows)));
}
