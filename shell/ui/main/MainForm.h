#pragma once
#include "shell/ui/ShellHost.h"
#include "shell/ui/main/ActiveFrame.h"
#include "shell/ui/main/MainActions.h"
#include "shell/ui/main/MainFormHooks.h"
#include "shell/ui/main/NavigationHistory.h"

#include <QLocale>
#include <QMainWindow>
#include <QMap>
#include <QPointer>

class MainMenus;
class QStackedWidget;
class QTimer;
class SectionBar;
class StatusBarMain;
class TChildFrame;
class TSplashForm;
class ThemeManager;

// The program's only top-level window: the section bar on the left, one section at a time on
// the right, menus and a three-panel status bar. It routes: navigation, menus, status bar and
// themes each live in their own class; start-up and shutdown steps are its create, show and
// close handlers.
class TMainForm : public QMainWindow, public ShellHost
{
    Q_OBJECT
public:
    explicit TMainForm(MainFormHooks& hooks = MainFormHooks::instance(), QWidget* parent = nullptr);
    ~TMainForm() override;

    // The create handler: theme, the database-file check, conflict scan, password, running
    // marker, splash, every section frame, window size, Themes menu. False when the start must
    // stop (only when the hooks' fatalError or exitProcess return instead of ending the process).
    bool formCreate();
    // The close steps without the exit question, for a logout or a termination request: the
    // data folder reaches the same state as after File > Exit.
    void closeForEnd();

    // ShellHost
    void setStatusText(int panel, const QString& text) override;
    QString statusText(int panel) const override;
    void setCaptionForFrame(int frameId) override;
    void bindEditSlot(int slot, QAction* command, bool withIcon = true) override;
    void showEditMenu(bool visible) override;
    void setViewMenuCommands(const QList<QAction*>& commands) override;
    void hideSectionMenus() override;
    int activeFrameId() const override;
    void showSectionById(int frameId) override;
    void closeWithoutQuestion() override;
    QWidget* window() override { return this; }

    // Switches to a section; fromHistory: Back or Forward, which does not record it again.
    void activateFrame(int frameId, bool fromHistory = false);
    // Shows a section as Back and Forward do (its group opened, its button pressed), recording it.
    void showSection(int frameId);
    bool goBack();
    bool goForward();
    // Runs the re-apply step of the active section: its own part, then the common part.
    void reapplySettings();
    // What happens after the Options dialog closed with OK.
    void afterOptions(const OptionsOutcome& outcome);
    // aDemo: from the user's database to the demo household's or back (MainFormDemo.cpp). The
    // section shown leaves first; the data side is the toggleDemo hook; the window then follows
    // the database it shows (command caption, grid colours, loans) and lands on the budget.
    void switchDemoDatabase();

    // --section: the first show opens this section instead of the one "Init Frame" names.
    void setStartSection(int frameId) { startSection_ = frameId; }
    // --screenshot: after the first show (and its section), saves a PNG of the window and closes
    // through the normal shutdown, without the exit question.
    void requestScreenshot(const QString& file) { screenshotFile_ = file; }
    bool screenshotFailed() const { return screenshotFailed_; }

    const TActiveFrame& activeFrame() const { return active_; }
    const NavigationHistory& history() const { return history_; }
    TChildFrame* frame(int frameId) const { return frames_.value(frameId); }
    TChildFrame* attachedFrame() const { return attached_; }
    QList<int> frameCreationOrder() const { return creationOrder_; }
    const MainActions& actions() const { return *actions_; }
    SectionBar* sectionBar() const { return sectionBar_; }
    MainMenus* menus() const { return menus_; }
    StatusBarMain* statusBarMain() const { return statusBar_; }
    ThemeManager* themes() const { return themes_; }
    QTimer* tipTimer() const { return tiTipOfTheDay_; }
    QTimer* updateTimer() const { return tiUpdateAvailable_; }
    // The update timer's tick: the database-update step while one is pending, then the watch of
    // the version check; nothing while a dialog is up, a record is edited or the window closes.
    void updateTimerTick();
    // The tip timer's tick: opens the tip of the day unless a dialog is up or an edit runs.
    void tipTimerTick();
    QString applicationTitle() const { return windowIconText(); }
    // The user's locale formats: one for display, one that parsing code may adjust.
    const QLocale& displayFormats() const { return displayFormats_; }
    QLocale& parseFormats() { return parseFormats_; }

    // The hint of a command whose part of the program is not in this version (shown disabled).
    static constexpr char NotAvailableHint[] = "Not available in this version of Tallicor.";

    // Process-wide access for code that needs the window itself (dialog owners).
    static TMainForm* instance();

public slots:
    // Posted by the synchronisation thread; acted on only while the register is shown.
    void onTransactionsArrived();
    void onNamesArrived();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // MainFormLifecycle.cpp
    bool createHandlerSteps();
    void formShow();
    bool formCloseQuery();
    void formClose();
    void runStartupProcedures();
    void openInitialSection();
    void takeScreenshot();

    // MainFormCommands.cpp
    void connectCommands();
    void runSectionCommand(MainAction command);
    void onOptions();
    void onCategories(int tab);
    void onPasswords();
    void onMortgage();
    void onMortgageAdd();
    void onLoanChosen(int loanId);
    void onTipOfTheDay();
    void onAbout();

    // MainForm.cpp
    void buildWindow();
    void createSectionFrames();
    void applyCommonSettings();
    void updateNavigationActions();
    void landOnHistoryEntry(int frameId);
    bool sectionExists(int frameId) const;
    // The shown section stores its pending rows; false (the user kept on a refused row) stops a
    // switch or the close.
    bool activeSectionCanLeave();

    MainFormHooks& hooks_;
    MainActions* actions_ = nullptr;
    MainMenus* menus_ = nullptr;
    SectionBar* sectionBar_ = nullptr;
    QStackedWidget* client_ = nullptr;
    QWidget* emptyClient_ = nullptr;
    StatusBarMain* statusBar_ = nullptr;
    ThemeManager* themes_ = nullptr;
    QTimer* tiTipOfTheDay_ = nullptr;
    QTimer* tiUpdateAvailable_ = nullptr;
    bool closeUnattended_ = false; // closeWithoutQuestion(): no exit question
    QPointer<TSplashForm> splash_;

    QMap<int, TChildFrame*> frames_;
    QList<int> creationOrder_;
    TActiveFrame active_;
    TChildFrame* attached_ = nullptr;
    NavigationHistory history_;

    QLocale displayFormats_;
    QLocale parseFormats_;
    bool firstShowDone_ = false;
    bool closed_ = false;
    bool colorsApplied_ = false;
    int loanCount_ = 0;
    QString screenshotFile_;
    int startSection_ = 0;
    bool screenshotFailed_ = false;
};
