#pragma once
#include <QDate>
#include <QString>
#include <functional>
#include <optional>

// What the Options dialog's rules need from the rest of the program: message boxes, the database,
// protection and the sections. The program fills them (app/OptionsWiring); an empty one is skipped.
struct OptionsServices
{
    // ---- messages
    std::function<void(const QString& text)> information;
    std::function<void(const QString& text)> error;
    std::function<bool(const QString& text)> confirm; // Yes/No
    std::function<void(bool busy)> hourglass;
    std::function<QDate()> today;

    // ---- database
    // Posts a new default currency; false (the refusal shown) keeps the old one in force.
    std::function<bool(const QString& code)> postDefaultCurrency;
    std::function<void()> readParams;
    std::function<void(const QString& name, const QString& value)> writeParam;
    // Posts a pending edit of the account-group names (Cancel as well as OK).
    std::function<void()> postAccountGroupNames;
    // Closes the currency list, the account-group list and the parameter rows the dialog opened.
    std::function<void()> closeLists;
    std::function<void()> activateRecurring; // ACTIVATERECURRINGTRANSACTIONS
    std::function<void()> updateFiscalYear;  // UPDATE_FYSCAL_YEAR
    // Reopens the shared fiscal-year list on its item type, "FY" or "FZ".
    std::function<void(const QString& type)> reopenYearList;

    // ---- protection
    std::function<bool()> passwordKnown;   // an access password was given in this run
    std::function<bool()> vaultFileExists; // "Passwords.enc"
    // Opens the vault with vaultPassword (nullopt: the password known so far, or the new one when
    // none is), saves it encrypted with newPassword and makes newPassword the access password.
    // Empty on success, else what the user must be told.
    std::function<QString(const std::optional<QString>& vaultPassword, const QString& newPassword)> protect;
    std::function<bool()> deleteVaultFile; // "Forgot access password?"
    // The file format of the next saves: strong (opt-in) or the shared one.
    std::function<void(bool strong)> strongFormatChosen;

    // ---- sections (each acts on the active section only)
    std::function<int()> activeFrameId;
    std::function<void()> rebuildNetWorth;
    // The savings dashboard by month (17) or by year (18), keeping its check boxes.
    std::function<void(int frameId)> rebuildSavingsDashboard;
    // A new horizon while the register is shown: balances recalculated, forecast re-read in place,
    // footers updated.
    std::function<void()> refreshRegisterForecast;
    // A new horizon while net worth is shown: rebuilt when its scheduled-transactions box is on.
    std::function<void()> rebuildNetWorthWithForecast;
    // The register's forecast is re-read when the register is shown next.
    std::function<void()> markForecastStale;
    std::function<void()> relayBudgetPanes;
    // A dashboard (2, 16, 17) shows a year again after the fiscal year changed.
    std::function<void(int frameId, int year)> showYear;
    std::function<void(bool hidePasswordColumn, bool hideTyping)> applyVaultBoxes;
    std::function<void()> rebuildBudgetDashboard;
};
