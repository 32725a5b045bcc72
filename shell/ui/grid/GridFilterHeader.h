#pragma once
#include <QHeaderView>
#include <QList>

class QLineEdit;

// The column titles of a grid with an optional row of filter editors beneath them, one per
// column, moving and sizing with the columns.
class GridFilterHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridFilterHeader(QWidget* parent = nullptr);

    void setFiltersVisible(bool visible);
    bool filtersVisible() const { return filtersVisible_; }
    QString filterText(int logicalIndex) const;
    void setFilterText(int logicalIndex, const QString& text);
    void clearFilters();
    QLineEdit* filterEditor(int logicalIndex) const;
    // Refills the editor's suggestion list; the list itself is kept (see TallicorGrid).
    void setFilterCompletions(int logicalIndex, const QStringList& names);

    QSize sizeHint() const override;
    // Places the editors under their columns (after resizing, moving or scrolling).
    void layoutEditors();

signals:
    void filterChanged(int logicalIndex, const QString& text);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuildEditors();
    void applyLater(QLineEdit* editor);
    void apply(QLineEdit* editor);
    int editorHeight() const;
    int titleHeight() const;

    bool filtersVisible_ = false;
    QList<QLineEdit*> editors_;
    QList<QString> lastEmitted_;
};
