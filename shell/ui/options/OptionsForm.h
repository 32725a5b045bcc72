#pragma once
#include "shell/options/OptionsRules.h"
#include "shell/ui/framework/DialogForm.h"

#include <QList>
#include <QPair>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableView;
class QTabWidget;
class RecordSet;

// What the dialog shows from the database: the currencies of the drop-down and the account groups
// whose names are edited in place.
struct OptionsLists
{
    std::function<QList<QPair<QString, QString>>()> currencies; // code, name
    std::function<RecordSet*()> accountGroups;                  // opened on its first row
};

// The Options dialog ("Options"): one page per subject; its rules live in OptionsRules, which the
// dialog feeds with the controls' values and asks at OK and at close.
class TOptionsForm : public TDialogForm
{
    Q_OBJECT
public:
    TOptionsForm(OptionsRules& rules, OptionsLists lists, QWidget* parent = nullptr);
    ~TOptionsForm() override;

    QTabWidget* pages() const { return pcColumns_; }
    // A control by its object name ("chInvestments", "cbRoundAmounts", ...), for tests.
    template <typename T>
    T* control(const char* name) const
    {
        return findChild<T*>(QLatin1String(name));
    }
    QGroupBox* keyGroupBox(KeyGroup group) const { return keyGroups_[int(group)]; }

    void done(int result) override;

private:
    QWidget* addPage(const QString& caption);
    QCheckBox* addCheck(QWidget* page, const char* name, const QString& caption, const QString& hint = {});
    QComboBox* addChoice(QWidget* page, const char* name, const QString& caption, const QStringList& items);
    void buildAccounts();
    void buildTransactions();
    void buildInvestments();
    void buildForecasting();
    void buildColumns();
    void buildColors();
    void buildDatabase();
    void buildMobileSync();
    void buildDropbox();
    void buildDashboards();
    void buildLoans();
    void buildNotes();
    void buildVault();
    void buildConfirmations();
    void buildAdvanced();
    void connectHandlers();
    void bindCheck(const char* name, const std::function<void(bool)>& set);
    void load();
    void collect();
    void showKeyGroup();
    void followDependents();
    void paintSwatch(QPushButton* swatch, int color);
    void pickColor(QPushButton* swatch, OptionsRules::Swatch which);

    OptionsRules& rules_;
    OptionsLists lists_;
    QTabWidget* pcColumns_ = nullptr;
    QGroupBox* keyGroups_[4] = {};
    QLabel* alreadyTyped_ = nullptr;
    QTableView* grAccountGroups_ = nullptr;
};
