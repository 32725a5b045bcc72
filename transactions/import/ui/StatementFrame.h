#pragma once
#include "shell/ui/framework/ChildFrame.h"
#include "transactions/import/StatementImport.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class StatementMappingModel;
class StatementSourceModel;
class StatementTargetModel;
class TallicorGrid;

// The statement import section (frame 14): an account, its statement file and import settings,
// the column mapping, the statement's lines (source) beside the proposed transactions (target),
// and "Import" that stores the ticked proposals in one transaction. The work is done by
// StatementImport; this frame shows it and passes the user's choices on.
class TStatementFrame : public TChildFrame
{
    Q_OBJECT
public:
    static constexpr int FrameId = 14;
    static constexpr int MinimumPaneWidth = 200;

    explicit TStatementFrame(QWidget* parent = nullptr);
    ~TStatementFrame() override;

    void activate() override;
    void deactivate() override;

    // The steps the controls run, callable from tests and the screenshot set-up.
    void selectAccount(int accountId);
    void chooseFile(const QString& path);
    bool importStatement();
    void cancel();

    StatementImport* currentImport() const { return run_.get(); }
    TallicorGrid* sourceGrid() const { return grStatement_; }
    TallicorGrid* targetGrid() const { return grImportTrans_; }
    TallicorGrid* mappingGrid() const { return grMapping_; }
    QString balanceFooter() const;
    QString smartText() const;
    // The settings file that keeps the source grid's layout per account (the program's own
    // unless a test gives another).
    void setSettingsFile(const QString& path) { settingsFile_ = path; }

protected:
    // Space in the source grid ticks or unticks its line; Ctrl+Tab moves between the two grids.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildScreen();
    void reloadAccounts();
    ImportSettings settingsFromControls() const;
    void showSettings(const ImportSettings& settings);
    void saveSettings();
    void load();
    void repopulate();
    void showStatement();
    void updateFooter();
    void refreshSmartPanel();
    void learn(int lineId, int type, int c1, int c2, int c3, const QString& comment);
    void deleteSmartMapping();
    void followSource(int row);
    void followTarget(int row);
    void saveSourceLayout();
    // Paints the statement column of the mapping grid's current row while that grid has the
    // focus, and no column otherwise.
    void highlightMappedColumn();
    int newCategory(const QString& titleType, const QString& name);
    void handOverToRegister();
    StatementImport::Options options() const;

    std::unique_ptr<StatementImportStore> store_;
    std::unique_ptr<StatementImport> run_;
    ImportAccount account_;
    bool settingControls_ = false;
    bool shownBefore_ = false;
    bool linking_ = false;
    bool applyingLayout_ = false;
    QString settingsFile_;

    QComboBox* cbAccount_ = nullptr;
    QLineEdit* feStatement_ = nullptr;
    QCheckBox* chHeaders_ = nullptr;
    QCheckBox* chRevertSourceSorting_ = nullptr;
    QCheckBox* chRevertTargetAmount_ = nullptr;
    QRadioButton* rbComma_ = nullptr;
    QRadioButton* rbTab_ = nullptr;
    QLineEdit* eShowFrom_ = nullptr;
    QLineEdit* eAmountThreshold_ = nullptr;
    QComboBox* cbDateFormat_ = nullptr;
    TallicorGrid* grMapping_ = nullptr;
    TallicorGrid* grStatement_ = nullptr;
    TallicorGrid* grImportTrans_ = nullptr;
    QLabel* eSource_ = nullptr;
    QLabel* smartRule_ = nullptr;
    QWidget* pSmart_ = nullptr;
    QLabel* footer_ = nullptr;
    QLabel* warnings_ = nullptr;
    QCheckBox* chDelFile_ = nullptr;
    QPushButton* bOK_ = nullptr;
    QPushButton* bCancel_ = nullptr;
    QSplitter* splitter_ = nullptr;
    StatementSourceModel* sourceModel_ = nullptr;
    StatementTargetModel* targetModel_ = nullptr;
    StatementMappingModel* mappingModel_ = nullptr;
};
