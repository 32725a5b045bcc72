#pragma once
#include <QList>
#include <QString>
#include <QWidget>

class QHeaderView;

// The upper level of two-level column titles: each account's name drawn across
// its pair of columns, whose own titles ("+" and "-") stand beneath it. Lies over the title row,
// lets every mouse event through to it and follows scrolling, resizing and hiding of columns.
class PairTitleOverlay : public QWidget
{
    Q_OBJECT
public:
    struct Pair
    {
        int left = -1;  // logical columns
        int right = -1;
        QString title;
    };

    explicit PairTitleOverlay(QHeaderView* header);

    void setPairs(const QList<Pair>& pairs);
    const QList<Pair>& pairs() const { return pairs_; }
    // The height of the upper level (one line of text).
    int levelHeight() const;
    // The title over a logical column; empty when the column has none.
    QString titleOver(int logical) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QHeaderView* header_;
    QList<Pair> pairs_;
};
