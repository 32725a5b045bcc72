#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TallicorGrid;

// One cell of an export: the text the grid shows and, for numbers and dates, the value itself.
struct ExportCell
{
    QString text;
    QVariant value; // double or qlonglong for numbers, QDate / QDateTime for dates, else invalid

    bool isNumber() const;
    bool isDate() const;
};

// What an exporter writes: column titles, rows of cells and the columns' widths in pixels.
struct ExportTable
{
    QStringList titles;
    QList<int> widths;
    QList<QList<ExportCell>> rows;

    // Every row and visible column of the grid, or only its selection.
    static ExportTable fromGrid(const TallicorGrid& grid, bool selectionOnly);
};
