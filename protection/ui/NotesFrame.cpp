/*
 * Shows a notes sheet as an editable grid backed by an in-memory table of text fields, and moves
 * it to and from a NotesStore. activate reads the store and hands the sheet to showSheet, which
 * rebuilds the table's fields and rows and rebinds the grid. deactivate posts any open edit, turns
 * the table back into a sheet with currentSheet and saves it when the store allows. When the store
 * cannot be read, the sheet shows the built-in fields with no rows and no edit triggers.
 */
#include "protection/ui/NotesFrame.h"

#include "protection/NotesFile.h"
#include "shell/ui/framework/Messages.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/MemTable.h"

#include <QDir>
#include <QVBoxLayout>

namespace {

// Column width counted in widths of the digit zero; see the width computed in showSheet.
constexpr int ColumnWidthCharacters = 10;

} // namespace

TNotesFrame::TNotesFrame(NotesStore& store, QWidget* parent)
    : TChildFrame(FrameId, parent)
    , store_(store)
{
    mtNotes_ = new MemTable(this);
    mtNotes_->setObjectName(QStringLiteral("mtNotes"));
    grNotes_ = new TallicorGrid(body());
    grNotes_->setObjectName(QStringLiteral("grNotes"));
    grNotes_->setFooterVisible(false);
    grNotes_->setFilterRowVisible(false);
    grNotes_->setPasteAllowed(true);
    grNotes_->setAppendAllowed(true);
    grNotes_->setShowsSelectionSum(true);
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grNotes_);
    showSheet(NotesSheet::builtIn());
}

void TNotesFrame::showSheet(const NotesSheet& sheet)
{
    // The table is closed before its fields are replaced and opened again once the rows are set;
    // the grid is bound to it only after it is open.
    mtNotes_->close();
    std::vector<FieldDef> fields;
    for (const QString& name : sheet.fields) {
        FieldDef field = FieldDef::of(name, QMetaType::QString);
        field.displayLabel = name;
        fields.push_back(field);
    }
    mtNotes_->setFields(fields);
    std::vector<QVariantList> rows;
    rows.reserve(sheet.rows.size());
    for (const QStringList& cells : sheet.rows) {
        QVariantList row;
        // Empty cells are stored as null values; currentSheet turns them back into empty strings
        // through toString, so a sheet comes back out as it went in.
        for (const QString& cell : cells)
            row << (cell.isEmpty() ? QVariant() : QVariant(cell));
        rows.push_back(row);
    }
    mtNotes_->setRows(std::move(rows));
    mtNotes_->open();
    grNotes_->setRecordSet(mtNotes_);
    // Each column gets ten widths of the digit zero plus 8 pixels: with a 7-pixel zero that is 7 ×
    // 10 + 8 = 78 pixels.
    const int width = grNotes_->fontMetrics().horizontalAdvance(QLatin1Char('0')) * ColumnWidthCharacters + 8;
    for (int column = 0; column < int(fields.size()); ++column) {
        grNotes_->setColumnWidth(column, width);
        grNotes_->model()->setHeaderData(column, Qt::Horizontal, fields[std::size_t(column)].name, Qt::ToolTipRole);
    }
}

NotesSheet TNotesFrame::currentSheet() const
{
    NotesSheet sheet;
    // Columns come from the table's fields, so the saved sheet has the field names of the sheet
    // last shown.
    for (const FieldDef& field : mtNotes_->fields())
        sheet.fields << field.name;
    for (int row = 0; row < mtNotes_->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < int(sheet.fields.size()); ++column)
            cells << mtNotes_->valueAt(row, column).toString();
        sheet.rows.push_back(cells);
    }
    return sheet;
}

void TNotesFrame::activate()
{
    TChildFrame::activate();
    HideSectionMenus();
    const NotesFile::ReadResult read = store_.open();
    if (read.ok) {
        showSheet(read.sheet);
        grNotes_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                  | QAbstractItemView::AnyKeyPressed);
    } else {
        // Nothing of the file is shown, and nothing typed could be kept: the sheet is read-only.
        showSheet(NotesSheet{NotesSheet::builtIn().fields, {}});
        grNotes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
        ShowErrorMessage(QStringLiteral("%1\r\nThe notes file %2 is kept as it is and is not changed.")
                             .arg(read.error, QDir::toNativeSeparators(store_.path())));
    }
    grNotes_->setFocus();
}

void TNotesFrame::deactivate()
{
    TChildFrame::deactivate();
    // A cell still being edited is posted first, or its typed value would be missing from
    // currentSheet.
    if (mtNotes_->isEditing())
        mtNotes_->post();
    // canSave alone decides whether the file is written; the error text from save is shown with
    // the file path.
    if (store_.canSave()) {
        QString error;
        if (!store_.save(currentSheet(), &error))
            ShowErrorMessage(QStringLiteral("The notes could not be saved to %1: %2")
                                 .arg(QDir::toNativeSeparators(store_.path()), error));
    }
    mtNotes_->close();
}
