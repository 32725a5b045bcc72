#pragma once
#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

// The synchronisation service of the mobile client, small enough to host oneself: the four
// endpoints of the desktop program, accounts with their password digests, the names the
// desktop uploaded, and the names and transactions the phone side queued for the desktop.
// Its state lives in one JSON data file, rewritten atomically after every change.
class SyncService
{
public:
    using json = nlohmann::ordered_json;

    // Loads the data file; a missing file starts empty and is created. Throws
    // std::runtime_error when the file exists but cannot be read.
    explicit SyncService(std::string dataFile);
    ~SyncService();
    SyncService(const SyncService&) = delete;
    SyncService& operator=(const SyncService&) = delete;

    // Listens on host:port in a thread of its own (port 0 picks a free one); returns the
    // port, or -1 when it could not bind.
    int start(const std::string& host, int port);
    // Serves in the calling thread until stop().
    bool listenBlocking(const std::string& host, int port);
    void stop();
    // Ends listenBlocking() (safe from a signal handler: it only tells the server to stop).
    void interrupt();

    // Accounts, by e-mail address (matched without regard to case).
    void addAccount(const std::string& email, const std::string& digest, bool active = true);
    bool hasAccount(const std::string& email) const;

    // The phone side: names and transactions handed to the desktop on its next download.
    void queueName(const std::string& email, const json& title);
    void queueTransaction(const std::string& email, const json& transaction);

    // What the desktop uploaded for an account, in upload order (a name sent again replaces
    // its earlier copy in place).
    std::vector<json> storedNames(const std::string& email) const;
    int uploadCalls() const;

    // For tests of the desktop's error handling: refuse the upload call number `call`
    // (1 = the first after this is set) with the message; text sent before every upload reply.
    void refuseUpload(int call, const std::string& message);
    void setUploadReplyPrefix(const std::string& text);
    // The names of each upload call, counted in order.
    std::vector<int> uploadSizes() const;
    // The next transactions download gets the previous reply once more, byte for byte.
    void repeatLastTransactionsReply();

    // The reply of one endpoint to a request body (what the HTTP handler sends).
    std::string handle(const std::string& endpoint, const std::string& body);

private:
    struct Account
    {
        std::string digest;
        bool active = true;
        std::vector<json> names;
        std::vector<json> queuedNames;
        std::vector<json> queuedTransactions;
    };

    void addRoutes(httplib::Server& server);
    json accountReply(const json& request) const;
    // Checks the request's credentials; on failure fills refusal.
    Account* authenticate(const json& request, json& refusal);
    std::string now() const;
    void load();
    void save() const;
    static std::string key(const std::string& email);

    std::string dataFile_;
    mutable std::mutex mutex_;
    std::map<std::string, Account> accounts_;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int uploadCalls_ = 0;
    int refuseCall_ = 0;
    std::string refuseMessage_;
    std::string uploadPrefix_;
    std::vector<int> uploadSizes_;
    std::string lastTransactionsReply_;
    bool repeatTransactions_ = false;
};
