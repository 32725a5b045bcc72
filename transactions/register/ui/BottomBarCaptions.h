#pragma once

// The captions of the register's bottom-bar check boxes, in their order; the frame finds its boxes
// by them.
namespace BottomBar {
inline constexpr char WeeklySubtotals[] = "Weekly Subtotals";
inline constexpr char MonthlySubtotals[] = "Monthly Subtotals";
inline constexpr char ProjectedBalance[] = "Projected Balance";
inline constexpr char SpecialBalance[] = "Special Balance";
inline constexpr char ReimbursementsBalance[] = "Reimbursements Balance";
inline constexpr char DebitBalance[] = "Debit Account Balance";
inline constexpr char CreditBalance[] = "Credit Card Balance";
inline constexpr char ActualBalance[] = "Actual Balance";
inline constexpr char InvestmentsBalance[] = "Investments Balance";
inline constexpr char TotalBalance[] = "Total Balance";
inline constexpr char TotalProjectedBalance[] = "Total Projected Balance";
} // namespace BottomBar
