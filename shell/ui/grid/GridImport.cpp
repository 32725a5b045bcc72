/*
 * Adds tab-separated text to a grid as new rows, in two passes. The bytes are decoded and split
 * into cell lists, and an optional title line is dropped. Every nonblank line is then checked and
 * converted, and rows are added only when all lines pass. Grids backed by a record set get typed
 * values through the record set's append, setValue and post, while other models get the raw cell
 * texts through insertRows and setData. The result is the count of rows added, or -1 with error
 * set when error is not null.
 */
#include "shell/ui/grid/GridImport.h"

#include "shell/FlagScope.h"
#include "shell/ProcessState.h"
#include "shell/Win1252.h"
#include "shell/ui/grid/GridCellText.h"
#include "shell/ui/grid/TabularText.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/RecordSet.h"
#include "store/db/DbError.h"

#include <QFile>

namespace GridImport {

namespace {

bool isBlank(const QStringList& cells)
{
    for (const QString& cell : cells) {
        if (!cell.trimmed().isEmpty())
            return false;
    }
    return true;
}

// A line is the title line only when it has exactly as many cells as there are visible columns and
// each cell equals that column's title, ignoring case and outer spaces.
bool isTitleLine(const TallicorGrid& grid, const QList<int>& columns, const QStringList& cells)
{
    if (cells.size() != columns.size())
        return false;
    for (int i = 0; i < columns.size(); ++i) {
        const QString title = grid.model()->headerData(columns[i], Qt::Horizontal, Qt::DisplayRole).toString();
        if (title.trimmed().compare(cells[i].trimmed(), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

} // namespace

int importText(TallicorGrid& grid, const QByteArray& bytes, QString* error)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    QAbstractItemModel* model = grid.model();
    if (!model)
        return fail(QStringLiteral("The grid shows no data."));
    const QList<int> columns = grid.visibleColumns();
    QList<QStringList> lines = TabularText::decode(Win1252::decodeDeliberately(bytes));
    QList<int> lineNumbers;
    for (int i = 0; i < lines.size(); ++i)
        lineNumbers << i + 1;
    if (!lines.isEmpty() && isTitleLine(grid, columns, lines.first())) {
        lines.removeFirst();
        lineNumbers.removeFirst();
    }

    // Every value is read first; nothing is added while any line is wrong.
    RecordSet* records = grid.recordSet();
    struct Row
    {
        int line;
        QList<QPair<QString, QVariant>> values; // field, value
        QStringList texts;                      // other models: the cells as text
    };
    QList<Row> rows;
    for (int i = 0; i < lines.size(); ++i) {
        const QStringList& cells = lines[i];
        // Blank lines are skipped but keep their place in the numbering.
        if (isBlank(cells))
            continue;
        // Only more cells than visible columns fail; a shorter line leaves its remaining columns
        // without values.
        if (cells.size() > columns.size())
            return fail(QStringLiteral("Line %1 has %2 values; the grid has %3 columns.")
                            .arg(lineNumbers[i]).arg(cells.size()).arg(columns.size()));
        Row row{lineNumbers[i], {}, cells};
        if (records) {
            for (int j = 0; j < cells.size(); ++j) {
                // Cell j belongs to the j-th visible column; a cell whose column has no record-set
                // field, or a read-only one, is left out without error.
                const int field = records->fieldIndex(grid.fieldName(columns[j]));
                if (field < 0 || records->fields()[static_cast<size_t>(field)].readOnly)
                    continue;
                const FieldDef& def = records->fields()[static_cast<size_t>(field)];
                QVariant value;
                QString why;
                if (!GridCellText::fromText(def, cells[j], &value, &why))
                    return fail(QStringLiteral("Line %1: %2").arg(row.line).arg(why));
                row.values.append({def.name, value});
            }
        }
        rows << row;
    }

    // The bulk-operation flag is held for the whole adding loop.
    FlagScope bulk(ProcessState::instance().BulkOperation);
    int added = 0;
    for (const Row& row : rows) {
        if (records) {
            try {
                records->append();
                for (const auto& [field, value] : row.values)
                    records->setValue(field, value);
                records->post();
            } catch (const SilentAbort&) {
                // Cancels the half-filled record so only fully posted rows remain; rows posted
                // before it are kept and counted in the message.
                if (records->isEditing())
                    records->cancel();
                return fail(QStringLiteral("Line %1 was not added; the %2 lines before it were.").arg(row.line).arg(added));
            } catch (const std::exception& e) {
                if (records->isEditing())
                    records->cancel();
                // Database errors report their own text, any other exception its what().
                const auto* db = dynamic_cast<const DbError*>(&e);
                return fail(QStringLiteral("Line %1 could not be added (%2); the %3 lines before it were.")
                                .arg(row.line)
                                .arg(db ? db->text() : QString::fromUtf8(e.what()))
                                .arg(added));
            }
        } else {
            // Without a record set, each row is appended at the end of the model with its cells as
            // text.
            const int target = model->rowCount();
            if (!model->insertRows(target, 1))
                return fail(QStringLiteral("The grid does not take new rows."));
            for (int j = 0; j < row.texts.size(); ++j)
                model->setData(model->index(target, columns[j]), row.texts[j], Qt::EditRole);
        }
        ++added;
    }
    return added;
}

int importTextFile(TallicorGrid& grid, const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("The file \"%1\" could not be read: %2").arg(path, file.errorString());
        return -1;
    }
    // The size is checked before readAll, so an oversized file is not read into memory.
    if (file.size() > MaxFileSize) {
        if (error)
            *error = QStringLiteral("The file \"%1\" is too large to import.").arg(path);
        return -1;
    }
    return importText(grid, file.readAll(), error);
}

} // namespace GridImport
