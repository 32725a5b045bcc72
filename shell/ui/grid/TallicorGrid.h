#pragma once
#include <QHash>
#include <QHeaderView>
#include <QElapsedTimer>
#include <QPointer>
#include <QTableView>
#include <functional>

class DatasetModel;
class GridFilterHeader;
class GridFooter;
class QAction;
class RecordSet;

// The grid every section shows its rows in: a table over a DatasetModel (or any model) with a
// footer row of sums or texts, an optional row of column filters under the titles, the
// selection kinds rows / rectangle / columns / all, and the shared key handling. The grid's
// current row follows the record set's cursor and moves it, as the data-aware grids did.
//
// Selections are made as in those grids: moving the current cell selects nothing; Shift or a
// mouse drag selects a rectangle; the row headers select rows, the column titles columns, and
// Ctrl+A everything.
class TallicorGrid : public QTableView
{
    Q_OBJECT
public:
    enum class SelectionKind { None, Rows, Rectangle, Columns, All, Cells };
    // A block of cells: rows are model rows, columns are display positions (visual indexes).
    struct CellRange
    {
        int top = -1;
        int left = -1;
        int bottom = -1;
        int right = -1;
        bool isValid() const { return top >= 0 && left >= 0 && bottom >= top && right >= left; }
    };
    // Header data role under which a model that is not a DatasetModel names its columns' fields.
    static constexpr int FieldNameRole = Qt::UserRole + 100;

    explicit TallicorGrid(QWidget* parent = nullptr);
    ~TallicorGrid() override;
    using QTableView::edit;

    // --- data ---------------------------------------------------------------------------------
    // Shows a record set through a DatasetModel the grid owns (all visible fields, or the list).
    void setRecordSet(RecordSet* records, const QStringList& columns = {});
    void setModel(QAbstractItemModel* model) override;
    DatasetModel* datasetModel() const;
    RecordSet* recordSet() const; // nullptr for other models
    QString fieldName(int column) const;
    int columnOfField(const QString& field) const;
    // A column's title as the user reads it: with two-level titles the upper one first
    // ("Checking -"), else the title.
    QString columnTitle(int column) const;
    // Logical columns in display order, hidden ones left out.
    QList<int> visibleColumns() const;
    // Logical column at a display position; -1 when none.
    int columnAtPosition(int position) const { return horizontalHeader()->logicalIndex(position); }
    // The record set is open and has rows (for other models: the model has rows).
    bool hasRows() const;
    // The cell editor is showing.
    bool isEditingCell() const { return state() == QAbstractItemView::EditingState; }

    // --- selection ----------------------------------------------------------------------------
    SelectionKind selectionKind() const;
    // The block the selection spans (for a rectangle exactly the rectangle).
    CellRange selectionRange() const;
    QList<int> selectedRowNumbers() const;    // ascending
    QList<int> selectedColumnNumbers() const; // logical, in display order
    // Every selected cell as (row, logical column), rows ascending.
    QList<QPair<int, int>> selectedCells() const;
    void selectRows(const QList<int>& rows);
    void selectRectangle(const CellRange& range);
    void selectColumns(const QList<int>& columns);
    void selectAll() override;
    void clearGridSelection();

    // --- footer -------------------------------------------------------------------------------
    void setFooterVisible(bool visible);
    bool footerVisible() const;
    // The column's footer shows the sum of its values in the amounts display format (or in the
    // format given), recomputed whenever the rows change.
    void setFooterSum(int column, const QString& displayFormat = QString());
    void setFooterText(int column, const QString& text);
    void clearFooter(int column);
    QString footerText(int column) const;
    void setFooterColor(const QColor& color);

    // --- column filters -----------------------------------------------------------------------
    // A filter editor under each title; filterChanged carries what the user typed (the section
    // decides what it means) when Enter is pressed or the editor is left with a changed text.
    void setFilterRowVisible(bool visible);
    bool filterRowVisible() const;
    QString filterText(int column) const;
    void setFilterText(int column, const QString& text); // without filterChanged
    // The names a filter editor suggests; its suggestion list is kept and only refilled, so
    // that this may run while the list handles a key.
    void setFilterCompletions(int column, const QStringList& names);
    void clearFilters();

    // --- commands -----------------------------------------------------------------------------
    // The section's delete command that Ctrl+Delete runs (see HandleGridKeyDown).
    void setDeleteCommand(QAction* command) { deleteCommand_ = command; }
    QAction* deleteCommand() const { return deleteCommand_.data(); }
    // Fields whose whole column is never cleared by Delete or Cut (names, types: the keys a row
    // is known by); columns of required and date fields are protected as well.
    void setProtectedFields(const QStringList& fields) { protectedFields_ = fields; }
    QStringList protectedFields() const { return protectedFields_; }
    bool isProtectedColumn(int column) const;
    // The grid asks before it deletes selected rows when it has no delete command.
    void setConfirmDelete(bool on) { confirmDelete_ = on; }
    bool confirmDelete() const { return confirmDelete_; }
    // Paste is offered only where the section allows it and the grid is editable.
    void setPasteAllowed(bool on) { pasteAllowed_ = on; }
    bool pasteAllowed() const { return pasteAllowed_; }
    bool isEditable() const;
    // Down on the last row appends a new row.
    void setAppendAllowed(bool on) { appendAllowed_ = on; }
    bool appendAllowed() const { return appendAllowed_; }
    // Every key goes through HandleGridKeyDown and Enter through HandleGridEnter.
    void setSharedKeyHandling(bool on) { sharedKeys_ = on; }
    bool sharedKeyHandling() const { return sharedKeys_; }
    // The selection sum goes to status panel 2 after each mouse release and each arrow key
    // released with Shift alone; other arrow keys clear the panel.
    void setShowsSelectionSum(bool on) { showsSelectionSum_ = on; }

    // --- column layout ------------------------------------------------------------------------
    // A width for a field, applied now when the column is shown and else as soon as it appears.
    // The position is only kept, to be saved again for a field that is not shown in this run.
    void setPreferredColumnWidth(const QString& field, int width, int savedPosition = -1);
    struct ColumnLayout
    {
        QString field;
        int position = 0;
        int width = 0;
    };
    // The shown columns with their display positions and widths, then remembered widths of
    // fields not shown now (so that saving never forgets a grid that was not opened).
    QList<ColumnLayout> columnLayouts() const;
    // Moves the fields' columns to the given display positions (lowest position first).
    void applyColumnOrder(const QHash<QString, int>& positions);

signals:
    void filterChanged(int column, const QString& text);
    void mouseReleased();
    void keyReleased(int key, Qt::KeyboardModifiers modifiers);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;

private:
    enum class Gesture { Cells, Rows, Columns, All };
    void connectModel();
    void dropUnusedSelectionModels();
    void followRecordSet(int row);
    // A record set opened on its last rows reads the rest when the user goes above them.
    void readEarlierRows();
    void applyPreferredWidths();
    void appendRowAtEnd();
    void showSelectionSum();
    void placeFooter();
    void fitScrollRanges(int footerHeight);
    void watchEditorLists(QWidget* editor);
    bool meantForClosedList(const QMouseEvent& event) const;

public:
    // Runs a command of the grid; an error that escapes it is shown in an error box (a silent
    // abort is not), as the default error handling of the application would.
    static void runGuarded(const std::function<void()>& action);

private:
    GridFilterHeader* filterHeader_ = nullptr;
    GridFooter* footer_ = nullptr;
    DatasetModel* ownModel_ = nullptr;
    QPointer<RecordSet> records_;
    QPointer<QAction> deleteCommand_;
    QStringList protectedFields_;
    mutable Gesture gesture_ = Gesture::Cells;
    bool settingSelection_ = false;
    bool confirmDelete_ = false;
    bool pasteAllowed_ = true;
    bool appendAllowed_ = false;
    bool sharedKeys_ = false;
    bool showsSelectionSum_ = false;
    bool syncing_ = false;
    int topRowBeforePrepend_ = -1; // rows arriving before the first keep the rows on screen in place
    bool inGeometry_ = false;
    bool footerVisible_ = false;
    bool modelResetting_ = false;
    bool removingRows_ = false;
    int relayouts_ = 0;
    QHash<QString, ColumnLayout> remembered_; // upper-case field name -> layout from the settings
    QList<QMetaObject::Connection> modelConnections_;
    // Where and when a cell editor's drop-down list last closed (see meantForClosedList).
    QRect closedListArea_;
    QElapsedTimer closedListTimer_;
};
