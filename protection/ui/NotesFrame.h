#pragma once
#include "shell/ui/framework/ChildFrame.h"

class MemTable;
class NotesStore;
class TallicorGrid;
struct NotesSheet;

// The notes section: a free sheet of 26 text columns kept in the notes file, read each time the
// section is shown and written each time it is left. A file that cannot be read is shown as
// such and kept: the sheet then takes no edits and nothing is written over the file.
class TNotesFrame : public TChildFrame
{
    Q_OBJECT
public:
    static constexpr int FrameId = 11;

    TNotesFrame(NotesStore& store, QWidget* parent = nullptr);

    void activate() override;
    void deactivate() override;

    MemTable* table() const { return mtNotes_; }
    TallicorGrid* grid() const { return grNotes_; }

private:
    void showSheet(const NotesSheet& sheet);
    NotesSheet currentSheet() const;

    NotesStore& store_;
    MemTable* mtNotes_ = nullptr;
    TallicorGrid* grNotes_ = nullptr;
};
