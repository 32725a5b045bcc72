#pragma once
#include <QColor>
#include <QHash>
#include <QWidget>

class QTableView;

// The footer row of a grid: per column nothing, a fixed text, or the sum of the column's values
// in an amount format. Sums are recomputed lazily after the rows change.
class GridFooter : public QWidget
{
    Q_OBJECT
public:
    explicit GridFooter(QTableView* grid);

    void setSum(int column, const QString& displayFormat);
    void setText(int column, const QString& text);
    void clear(int column);
    QString text(int column) const;
    void setColor(const QColor& color);
    void invalidate(); // the rows changed

    int rowHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Cell
    {
        bool sum = false;
        QString format; // sums: empty for the amounts display format
        QString text;   // fixed text
    };
    double columnSum(int column) const;
    void computeSums() const;

    QTableView* grid_;
    QHash<int, Cell> cells_;
    QColor color_;
    mutable QHash<int, QString> sumTexts_;
    mutable bool dirty_ = true;
};
