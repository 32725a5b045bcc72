#pragma once
#include "shell/ui/framework/DialogForm.h"

class CategoryEditor;
class QPushButton;
class QTabBar;
class TallicorGrid;
class Tdm;

// The categories dialog ("Types"): the places on the first tab and the purposes on the second,
// each tab captioned with the user's name for its list. The grid edits qCat of the list shown;
// "New", "Edit" and "Del" act on it, "OK" keeps a pending change and "Cancel" drops it.
class TCategoriesForm : public TDialogForm
{
    Q_OBJECT
public:
    static constexpr int PlacesTab = 0;
    static constexpr int PurposesTab = 1;
    static constexpr int NameColumnWidth = 290;

    explicit TCategoriesForm(Tdm& module, int tab = PlacesTab, QWidget* parent = nullptr);
    ~TCategoriesForm() override;

    // The main window's categories commands: the dialog on a tab, modal. True when closed with OK.
    static bool run(int tab, QWidget* parent = nullptr);

    QTabBar* tabs() const { return tabs_; }
    TallicorGrid* grid() const { return grMain_; }
    QPushButton* newButton() const { return bNew_; }
    QPushButton* editButton() const { return bEdit_; }
    QPushButton* deleteButton() const { return bDel_; }
    // The category type of a tab: "C2" places, "C3" purposes.
    static QString typeOfTab(int tab);

    void done(int result) override;

private:
    void changeTab(int tab);
    void onNew();
    void onEdit();
    void onDelete();
    void finishPendingChange(bool keep);
    void showNameColumnOnly();

    Tdm& module_;
    CategoryEditor& editor_;
    QTabBar* tabs_ = nullptr;
    TallicorGrid* grMain_ = nullptr;
    QPushButton* bNew_ = nullptr;
    QPushButton* bEdit_ = nullptr;
    QPushButton* bDel_ = nullptr;
};
