#pragma once
#include "loans/LoanList.h"
#include "loans/LoanSchedule.h"
#include "loans/LoanTerms.h"
#include "shell/ui/framework/ChildFrame.h"

#include <array>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QSplitter;
class QStackedWidget;
class QToolButton;
class TallicorGrid;
class LoanScheduleModel;
class LoanSummaryModel;

// The loans section (frame 15): the current loan's name and type, its lines (first term,
// extra payments, renewals) and, side by side, the schedule and the alternative schedule with
// their summaries. The section bar's loan buttons choose the loan.
class TMortgagesFrame : public TChildFrame
{
    Q_OBJECT
public:
    static constexpr int FrameId = 15;

    explicit TMortgagesFrame(QWidget* parent = nullptr);
    ~TMortgagesFrame() override;

    void activate() override;
    void deactivate() override;

    LoanList& loans() { return loans_; }
    LoanTerms& terms() { return terms_; }
    LoanSchedule& schedule(int scenario) { return scenario == 2 ? schedule2_ : schedule1_; }
    int currentLoanId() const { return loanId_; }

    // The loan list for the section bar: opened on the data module, positioned on "Current
    // Mortgage" (else the last loan).
    QList<LoanList::Item> openLoanList();
    // A loan button was pressed: the list moves to the loan, and a section already shown shows it.
    void selectLoan(int loanId);
    // "Add Loan" made a loan: its summaries are made and the name is ready for typing.
    void loanAdded(int loanId);
    // The section's part of re-applying settings: pane sizes.
    void applySettings();

    TallicorGrid* termsGrid() const { return grTerms_; }
    TallicorGrid* paymentsGrid(int scenario) const { return grPayments_[scenario == 2 ? 1 : 0]; }
    TallicorGrid* summaryGrid(int scenario) const { return grSummary_[scenario == 2 ? 1 : 0]; }
    QLineEdit* nameField() const { return eName_; }
    QComboBox* typeField() const { return cbLoanType_; }
    QAction* aNewTerm() const { return aNewTerm_; }
    QAction* aEditTerm() const { return aEditTerm_; }
    QAction* aDeleteTerm() const { return aDeleteTerm_; }
    QAction* aDeleteLoan() const { return aDeleteLoan_; }
    QAction* aExportPdf() const { return aExportPdf_; }
    QAction* aExportXlsx() const { return aExportXlsx_; }
    QAction* aPrint() const { return aPrint_; }

    void addTerm();
    void editTerm();
    void deleteTerms();
    void deleteLoan();
    void recalculate(int scenario);
    void storeName();
    void storeType(int type);
    void exportPdf(const QString& file = QString());
    void exportXlsx(const QString& file = QString());
    // Both schedules on the printer the user picks, laid out as the PDF.
    void printSchedules();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createActions();
    QWidget* makeScenarioPane(int scenario);
    void showLoan(int loanId);
    void showNoLoan();
    void bindGrids();
    void applyColumns();
    void reloadSchedule(int scenario);
    void positionSchedules();
    void focusNextGrid();
    void updateSectionBarButton();
    void showNotice(const QString& text);

    LoanList loans_;
    LoanTerms terms_;
    LoanSchedule schedule1_{1};
    LoanSchedule schedule2_{2};
    int loanId_ = 0;
    bool active_ = false;

    QStackedWidget* pages_ = nullptr;
    QSplitter* vertical_ = nullptr;
    QSplitter* horizontal_ = nullptr;
    TallicorGrid* grTerms_ = nullptr;
    std::array<TallicorGrid*, 2> grPayments_{};
    std::array<TallicorGrid*, 2> grSummary_{};
    std::array<LoanScheduleModel*, 2> paymentModels_{};
    std::array<LoanSummaryModel*, 2> summaryModels_{};
    QLineEdit* eName_ = nullptr;
    QComboBox* cbLoanType_ = nullptr;
    QAction* aNewTerm_ = nullptr;
    QAction* aEditTerm_ = nullptr;
    QAction* aDeleteTerm_ = nullptr;
    QAction* aDeleteLoan_ = nullptr;
    QAction* aExportPdf_ = nullptr;
    QAction* aExportXlsx_ = nullptr;
    QAction* aPrint_ = nullptr;
};
