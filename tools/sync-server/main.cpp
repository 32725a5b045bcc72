// tallicor-sync-server: the mobile synchronisation service, for hosting it oneself.
#include "SyncService.h"
#include "sync/SyncDigest.h"

#include <QString>
#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

namespace {

// Set only once the service is about to listen. The handler does nothing while this is null.
SyncService* running = nullptr;

// Only asks the server to stop. listenBlocking() then returns, and main unwinds normally,
// destroying the service and its server.
void onSignal(int)
{
    if (running)
        running->interrupt();
}

void usage(std::ostream& out)
{
    out << "Usage: tallicor-sync-server --listen ADDRESS:PORT --data FILE\n"
           "       tallicor-sync-server --data FILE --add-account EMAIL [--pending]\n"
           "\n"
           "Serves the desktop program's mobile synchronisation calls on ADDRESS:PORT (for example\n"
           "127.0.0.1:8080; put an https proxy in front of it for use across a network). FILE keeps\n"
           "the accounts, the names uploaded by the desktop and what the phone side queued; it is\n"
           "created when missing.\n"
           "\n"
           "  --add-account EMAIL  adds or updates an account; the password is read from the first\n"
           "                       line of standard input and kept only as its digest\n"
           "  --pending            the account is not activated yet\n"
           "  --help               this text\n"
           "\n"
           "In the desktop program, set [Synchronization] \"Sync Host\" to http://ADDRESS:PORT\n"
           "(or the https address of the proxy).\n";
}

} // namespace

int main(int argc, char** argv)
{
    std::string listen, data, addAccount;
    bool pending = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the following argument as this option's value by advancing i past it. A missing
        // value ends the process with status 2.
        const auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << arg << " needs a value.\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--help" || arg == "-h") {
            usage(std::cout);
            return 0;
        } else if (arg == "--listen") {
            listen = next();
        } else if (arg == "--data") {
            data = next();
        } else if (arg == "--add-account") {
            addAccount = next();
        } else if (arg == "--pending") {
            pending = true;
        } else {
            std::cerr << "Unknown argument " << arg << ".\n";
            usage(std::cerr);
            return 2;
        }
    }
    // --data is always required, together with at least one of --listen and --add-account. When
    // both are given, the account is stored first and then the service listens.
    if (data.empty() || (listen.empty() && addAccount.empty())) {
        usage(std::cerr);
        return 2;
    }
    try {
        SyncService service(data);
        if (!addAccount.empty()) {
            std::string password;
            // Only the first line is read, without its newline, so empty input stores the digest
            // of an empty password.
            std::getline(std::cin, password);
            const auto digest = SyncDigest::of(QString::fromStdString(password));
            // An empty result means no digest could be made for this password. Nothing is stored
            // in that case.
            if (!digest) {
                std::cerr << "The password holds characters the desktop program cannot send.\n";
                return 1;
            }
            service.addAccount(addAccount, digest->toStdString(), !pending);
            std::cout << "Account " << addAccount << " is stored in " << data << ".\n";
            if (listen.empty())
                return 0;
        }
        const auto colon = listen.rfind(':');
        if (colon == std::string::npos) {
            std::cerr << "--listen takes ADDRESS:PORT.\n";
            return 2;
        }
        const std::string host = listen.substr(0, colon);
        // atoi gives 0 for text that does not start with digits, which the range check rejects.
        // Characters after leading digits are ignored, so "8080x" is read as 8080.
        const int port = std::atoi(listen.c_str() + colon + 1);
        if (port <= 0 || port > 65535) {
            std::cerr << "The port of --listen must be 1 to 65535.\n";
            return 2;
        }
        // Handlers are installed only after the data file has loaded. A signal before this point
        // ends the process in the default way.
        running = &service;
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        std::cout << "Listening on " << host << ':' << port << ", data in " << data << ".\n"
                  << "Add an account with: tallicor-sync-server --data " << data << " --add-account EMAIL\n"
                  << std::flush;
        if (!service.listenBlocking(host, port)) {
            std::cerr << "Cannot listen on " << listen << ".\n";
            return 1;
        }
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    }
}
