#pragma once
#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

class Settings;

// The display and edit formats chosen by the rounding settings, and the one service that
// renders numbers with them and reads edited amounts back.
class NumberFormats
{
public:
    // Whole-unit formats when the controlling rounding code is not 0, two decimals when it is.
    static QString amountDisplay(int roundingCode); // "#,###;-#,###" / "#,###.00;-#,###.00"
    static QString amountEdit(int roundingCode);    // "#" / "#.00"
    static QString ratioDisplay(int roundingCode);  // "#%" / "#,###.00%"
    static QString rateDisplay(int roundingCode);   // loan rates: "#%" / "#.000000%"

    enum class Group { Main, Loans, Investments, NetWorth, Savings };
    struct Set
    {
        QString amountDisplay;
        QString amountEdit;
        QString ratioDisplay; // the rates display for loans
    };
    // Main: "Round Amounts" and "Round Ratios"; Loans: "Round Amounts Mortgage";
    // Investments: "Round Amounts Investments"; NetWorth: "Round Amounts Net";
    // Savings: "Round Amounts Savings" and "Round Ratios Savings".
    static Set forGroup(Group group, const Settings& settings);

    // Renders value with a display format (see FloatFormat for the notation).
    static QString format(double value, QStringView pattern, const QLocale& locale = QLocale::system());
    // value with the amounts display format of the current settings.
    static QString formatAmount(double value, const QLocale& locale = QLocale::system());

    // Reads an edited amount: the locale's separators (a plain "." as decimal point is
    // accepted as well where it cannot be a group separator), a leading or trailing minus
    // sign or parentheses for negative values, a trailing "%" ignored. Blank reads as 0;
    // anything else that is not a number gives no value.
    static std::optional<double> parseAmount(QStringView text, const QLocale& locale = QLocale::system());
};
