/*
 * Fills the completion lists of the register grid's filter boxes only when a box needs them. arm
 * installs this object as an event filter on the editor of each listed field. A FocusIn on one of
 * those editors calls fill, which opens that field's list dataset when it is not active and hands
 * the names to the grid. editorOf looks the editor up again on each call, through the header and
 * the field's column, so it follows the grid's current columns.
 */
#include "transactions/register/ui/FilterCompletions.h"

#include "shell/ui/grid/GridFilterHeader.h"
#include "shell/ui/grid/TallicorGrid.h"
#include "store/dataset/Dataset.h"

#include <QEvent>
#include <QLineEdit>

// Parented to the grid, so it is deleted with the grid.
FilterCompletions::FilterCompletions(TallicorGrid* grid, std::function<Dataset*(const QString&)> listFor)
    : QObject(grid), grid_(grid), listFor_(std::move(listFor))
{
}

const QStringList& FilterCompletions::fields()
{
    static const QStringList list{QStringLiteral("TRTYPEID"), QStringLiteral("TRCAT1"), QStringLiteral("TRCAT2"),
                                  QStringLiteral("TRCAT3"), QStringLiteral("TRRMK")};
    return list;
}

QLineEdit* FilterCompletions::editorOf(const QString& field) const
{
    auto* header = qobject_cast<GridFilterHeader*>(grid_->horizontalHeader());
    const int column = grid_->columnOfField(field);
    // The result is null when the header is not a GridFilterHeader or the field has no column in
    // the grid.
    return header && column >= 0 ? header->filterEditor(column) : nullptr;
}

void FilterCompletions::arm()
{
    for (const QString& field : fields()) {
        QLineEdit* editor = editorOf(field);
        if (!editor)
            continue;
        // A box that already has the focus gets no FocusIn, so it is filled here.
        editor->installEventFilter(this); // installing twice keeps one filter
        if (editor->hasFocus())
            fill(field);
    }
}

bool FilterCompletions::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        for (const QString& field : fields()) {
            // The watched object is compared with each field's current editor. Any other object,
            // or any other event, is only passed on.
            if (editorOf(field) == watched) {
                fill(field);
                break;
            }
        }
    }
    // The event is never consumed, so the box still takes the focus as usual.
    return QObject::eventFilter(watched, event);
}

void FilterCompletions::fill(const QString& field)
{
    Dataset* list = listFor_(field);
    if (!list)
        return;
    TallicorGrid::runGuarded([&] {
        if (!list->isActive())
            list->open();
        // TRRMK lists read their own column, and the other fields read TIDSC30. When that column
        // is missing, the grid gets an empty list.
        const int name = list->fieldIndex(field == QLatin1String("TRRMK") ? QStringLiteral("TRRMK")
                                                                          : QStringLiteral("TIDSC30"));
        QStringList names;
        for (int row = 0; row < list->rowCount() && name >= 0; ++row)
            names << list->valueAt(row, name).toString();
        grid_->setFilterCompletions(grid_->columnOfField(field), names);
    });
}
