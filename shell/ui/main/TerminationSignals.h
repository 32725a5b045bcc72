#pragma once
#include <QObject>
#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (a shutdown, Ctrl+C in the terminal, the terminal closing) turned
// into a call on the main thread, so that the program ends through its normal close steps
// rather than being cut off with the database decrypted. The signal handler only writes a byte
// to a socket; everything else happens in the event loop.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(std::function<void()> onTermination, QObject* parent = nullptr);
    ~TerminationSignals() override;

private:
    std::function<void()> onTermination_;
    QSocketNotifier* notifier_ = nullptr;
};
