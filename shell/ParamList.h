#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// The database's options in memory: an ordered name=value list read from the parameter
// table and the "GO" items, plus the captions of the three transaction custom columns,
// which arrive in the same rows but never enter the list.
class ParamList
{
public:
    static ParamList& instance();

    // Parameter names of the list and the caption rows.
    static constexpr char EnableReimbursements[] = "EnableReimbursements";
    static constexpr char EnableSpecialProjects[] = "EnableSpecialProjects";
    static constexpr char ShowSpecialProjectsSubtotals[] = "ShowSpecialProjectsSubtotals";
    static constexpr char EnablePlannedSavings[] = "EnablePlannedSavings";
    static constexpr char EnableFutureIncome[] = "EnableFutureIncome";
    static constexpr char RecurringHorizonDays[] = "RecurringHorizonDays";
    static constexpr char YearBegins[] = "YearBegins";
    static constexpr char DefaultCurrency[] = "DefaultCurrency";
    static constexpr char MultiCurrency[] = "MultiCurrency";
    static constexpr char DatabaseVersion[] = "DatabaseVersion";
    static constexpr char CurrentUser[] = "CurrentUser";
    static constexpr char CustomNamePrefix[] = "TRCustomName"; // + "1".."3"

    // Empties the name=value list before a new read; the captions keep their values
    // until a row sets them.
    void clear();

    // One row as the database reader delivers it: a caption row sets that caption,
    // any other row is appended to the list.
    void addRow(const QString& name, const QString& value);

    // Names match without regard to case; the first entry of a name counts.
    bool contains(const QString& name) const;
    QString value(const QString& name) const;
    // A flag parameter is on only when its value is exactly "True".
    bool flag(const QString& name) const;
    // Changes the first entry of the name, or appends one.
    void setValue(const QString& name, const QString& value);
    void setFlag(const QString& name, bool on);

    // The month the fiscal year begins, 1..12; 1 when missing or unreadable.
    int yearBegins() const;

    QStringList names() const;
    const QList<QPair<QString, QString>>& entries() const { return entries_; }
    // "name=value" lines, in order.
    QStringList lines() const;

    // Caption of custom column 1..3: "Place", "Category" and "Comment" when empty.
    QString customName(int column) const;
    void setCustomName(int column, const QString& caption);
    // The caption as stored: empty when the user has not named the column.
    QString storedCustomName(int column) const;
    // 1..3 for "TRCustomName1".."TRCustomName3", 0 for every other name.
    static int customColumnOf(const QString& name);

private:
    qsizetype indexOf(const QString& name) const;

    QList<QPair<QString, QString>> entries_;
    QString customNames_[3];
};
