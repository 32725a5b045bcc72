#pragma once

class Dataset;
class RecordSet;
struct PostingContext;

// The register's place: every scroll remembers the row under the cursor (also into the settings'
// grid positions), and a re-read puts the cursor back on it, or on the nearest row by successively
// coarser keys (the same date, week, month, year) so that the user does not lose the place.
class RegisterPosition
{
public:
    explicit RegisterPosition(PostingContext& context) : context_(context) {}

    // The scroll handling of the transaction datasets (skipped while a dataset is re-read).
    void afterScroll(RecordSet& records);

    // Re-reads qTransactions or qFutureTransactions in place and puts the cursor back; with
    // rebuildColumns the register rebuilds its columns and footers. A dataset that is not open is
    // left alone.
    void refreshKeepingPosition(Dataset* dataset, bool rebuildColumns);

private:
    void remember(RecordSet& records);
    void restore(Dataset& dataset);

    PostingContext& context_;
};
