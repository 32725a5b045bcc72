#pragma once

class RecordSet;
struct PostingContext;

// Where a new transaction row goes: it takes the date of the row above it and the order right
// after it (the database makes room on that date). A row added at the end (AppendAtEnd) follows
// the last transaction row. A row inserted above the first row of a week,
// under a subtotal row, takes the current row's date and order 1; a row inserted above the very
// first row takes that row's place; a row in an empty list takes today's date.
class InsertAnchor
{
public:
    explicit InsertAnchor(PostingContext& context) : context_(context) {}

    // Before a new row is created: finds the anchor from the rows around the cursor.
    void beforeInsert(RecordSet& records);
    // The field defaults of a new transaction row: its kind, type 2 ("E"), no highlight.
    void applyFieldDefaults(RecordSet& records);
    // The new row's starting values: the field defaults, then the anchor's date and order.
    void startNewRow(RecordSet& records);
    // While browsing the register, the row under the cursor becomes the anchor's date and order
    // as long as no anchor was fixed.
    void followCursor(RecordSet& records);
    // Before a new row is posted: the anchor's order when the row still has its date. Every post
    // attempt ends the anchor; AppendAtEnd ends when the row it places is created.
    void beforePost(RecordSet& records);
    // After a deletion: no anchor.
    void clear();

private:
    void anchorAfterLastRow(RecordSet& records);

    PostingContext& context_;
};
