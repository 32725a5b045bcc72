#pragma once
#include "transactions/register/AccountColumns.h"
#include "shell/ui/grid/PairTitleOverlay.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <vector>

class RecordSet;
class RegisterDelegate;
class TallicorGrid;

// The columns of one register grid (the register or the forecast) in their fixed layout: field
// captions and formats, which columns are shown, the two-level titles of the account pairs, the
// widths from position 12 on, and the footers. What is shown is kept and applied again every
// time the rows are re-read (a re-read rebuilds the grid's columns).
class RegisterGridColumns : public QObject
{
    Q_OBJECT
public:
    struct Visibility
    {
        std::vector<AccountPair> pairs; // all 90 slots
        QSet<QString> balances;         // balance fields to show
        bool place = true;              // "Use Custom 1"
        bool purpose = true;            // "Use Custom 2"
        bool comment = true;            // "Use Custom 3"
    };

    RegisterGridColumns(TallicorGrid* grid, RegisterDelegate* delegate, bool forecast);
    ~RegisterGridColumns() override;

    TallicorGrid* grid() const { return grid_; }
    PairTitleOverlay* overlay() const { return overlay_.data(); }

    // Captions, formats and read-only marks of the fields (after every open).
    void prepareFields();
    void setVisibility(const Visibility& visibility);
    const Visibility& visibility() const { return visibility_; }
    // Shown account pairs of a kind, and the slot of the last of them (0 when none).
    int shownPairs(AccountKind kind) const;
    int lastShownSlot(AccountKind kind) const;
    bool anyAccountShown() const;
    // Every column from position 12 on gets this width.
    void setAccountWidth(int width);
    int accountWidth() const { return accountWidth_; }
    // The widths of the text columns, for those the saved layout does not name.
    void applyDefaultTextWidths();
    // Footer values by field; the amounts are formatted with the amounts display format.
    void setFooters(const QHash<QString, double>& values);

    // Captions of the balance columns (two lines) and of the text columns.
    static QString captionOf(const QString& field);

private:
    void apply();
    void applyTitles();

    TallicorGrid* grid_;
    RegisterDelegate* delegate_;
    bool forecast_;
    QPointer<PairTitleOverlay> overlay_;
    Visibility visibility_;
    QHash<QString, double> footers_;
    int accountWidth_ = 46;
    QSet<QString> savedWidths_; // fields whose width the saved layout gives
    bool savedWidthsRead_ = false;
};
