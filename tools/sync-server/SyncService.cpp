/*
 * Serves the mobile synchronisation protocol over HTTP from an in-memory map of accounts mirrored
 * to one JSON file. Each route calls handle(), which takes the mutex, parses the body and checks
 * credentials through authenticate() and accountReply(). It then reads or changes the account,
 * calling save() after each change so the file keeps up with memory. The public setters for
 * accounts, queues and test behaviour take the same mutex. start() runs the server on its own
 * thread and listenBlocking() on the caller's; stop() ends either, and the destructor calls it.
 */
#include "SyncService.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// handle() picks each endpoint's behaviour by its position in this array, with index 0 being the
// account status call.
const char* const kEndpoints[] = {
    "/tallicor.account.facade.php",
    "/dictionaries-upload.php",
    "/dictionaries-download.php",
    "/transactions-download.php",
};

// A missing member, or one that is not a string, gives an empty string, so callers compare values
// without checking presence first.
std::string textOf(const SyncService::json& object, const char* name)
{
    const auto it = object.find(name);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A loose shape check: text before '@', a '.' somewhere after it, at most 254 characters, and no
// whitespace. "a@b" fails for lack of a dot, and "@b.c" fails for its empty part before '@'.
bool plausibleEmail(const std::string& email)
{
    const auto at = email.find('@');
    return at != std::string::npos && at > 0 && email.find('.', at) != std::string::npos && email.size() <= 254
        && email.find_first_of(" \t\r\n") == std::string::npos;
}

// ok travels as the strings "true" or "false", not as JSON booleans. SyncTime is the UTC text from
// now().
SyncService::json result(const std::string& ok, const std::string& message, const std::string& time)
{
    SyncService::json r;
    r["ok"] = ok;
    r["message"] = message;
    r["SyncTime"] = time;
    return r;
}

} // namespace

SyncService::SyncService(std::string dataFile)
    : dataFile_(std::move(dataFile))
{
    load();
}

SyncService::~SyncService()
{
    stop();
}

std::string SyncService::key(const std::string& email)
{
    std::string lower = email;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// Formats UTC as year-month-day, "T", then hour:minute:second, with no zone suffix. The 32-byte
// buffer holds the 19 characters.
std::string SyncService::now() const
{
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return text;
}

// Runs from the constructor without the mutex, before any server thread exists.
void SyncService::load()
{
    std::ifstream in(dataFile_, std::ios::binary);
    if (!in) {
        // A missing file is created at once with an empty account list. A path that cannot be
        // written therefore throws from the constructor.
        save();
        return;
    }
    // Parses without exceptions; a broken file gives a discarded value, which the next line turns
    // into a runtime_error.
    const json data = json::parse(in, nullptr, false);
    if (data.is_discarded() || !data.is_object())
        throw std::runtime_error("The data file " + dataFile_ + " is not a synchronization service data file.");
    const auto accounts = data.find("accounts");
    // A file without an "accounts" object loads as no accounts rather than failing.
    if (accounts == data.end() || !accounts->is_object())
        return;
    for (const auto& [email, item] : accounts->items()) {
        Account account;
        account.digest = textOf(item, "digest");
        account.active = item.value("active", true);
        for (const char* list : {"names", "queuedNames", "queuedTransactions"}) {
            const auto it = item.find(list);
            if (it == item.end() || !it->is_array())
                continue;
            // Picks the member vector whose name matches the current list; the loop yields only
            // these three names.
            auto& target = std::string(list) == "names" ? account.names
                         : std::string(list) == "queuedNames" ? account.queuedNames
                                                              : account.queuedTransactions;
            for (const json& entry : *it)
                target.push_back(entry);
        }
        // Keys are lower-cased on load, so two entries in the file that differ only in case
        // collapse into one. The later entry in file order wins.
        accounts_[key(email)] = std::move(account);
    }
}

// Every caller except load() holds the mutex, so each snapshot written matches memory at that
// moment.
void SyncService::save() const
{
    json data;
    json accounts = json::object();
    for (const auto& [email, account] : accounts_) {
        json item;
        item["digest"] = account.digest;
        item["active"] = account.active;
        item["names"] = account.names;
        item["queuedNames"] = account.queuedNames;
        item["queuedTransactions"] = account.queuedTransactions;
        accounts[email] = std::move(item);
    }
    data["accounts"] = std::move(accounts);
    // Writes a full copy to a temporary file and then renames it over the data file, so a failed
    // write never truncates the data file itself.
    const std::string temporary = dataFile_ + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << data.dump(1);
        out.flush();
        // Checked after the flush, so a full disk or a missing folder is reported before the
        // rename.
        if (!out)
            throw std::runtime_error("The data file " + dataFile_ + " cannot be written.");
    }
    if (std::rename(temporary.c_str(), dataFile_.c_str()) != 0)
        throw std::runtime_error("The data file " + dataFile_ + " cannot be replaced.");
}

void SyncService::addAccount(const std::string& email, const std::string& digest, bool active)
{
    std::lock_guard lock(mutex_);
    // operator[] creates the account when it is new. For an existing account, only the digest and
    // the active flag change; its stored and queued data stay.
    Account& account = accounts_[key(email)];
    account.digest = digest;
    account.active = active;
    save();
}

bool SyncService::hasAccount(const std::string& email) const
{
    std::lock_guard lock(mutex_);
    return accounts_.count(key(email)) > 0;
}

void SyncService::queueName(const std::string& email, const json& title)
{
    std::lock_guard lock(mutex_);
    // at() throws std::out_of_range for an unknown address, leaving both memory and the file
    // unchanged.
    accounts_.at(key(email)).queuedNames.push_back(title);
    save();
}

void SyncService::queueTransaction(const std::string& email, const json& transaction)
{
    std::lock_guard lock(mutex_);
    accounts_.at(key(email)).queuedTransactions.push_back(transaction);
    save();
}

std::vector<SyncService::json> SyncService::storedNames(const std::string& email) const
{
    std::lock_guard lock(mutex_);
    const auto it = accounts_.find(key(email));
    // Returns a copy taken under the lock, so the caller can read it while requests keep changing
    // the account.
    return it == accounts_.end() ? std::vector<json>() : it->second.names;
}

int SyncService::uploadCalls() const
{
    std::lock_guard lock(mutex_);
    return uploadCalls_;
}

void SyncService::refuseUpload(int call, const std::string& message)
{
    std::lock_guard lock(mutex_);
    // Stored as an absolute call number. With three uploads already counted, call 2 sets
    // refuseCall_ to 5, which is the second upload from now. refuseCall_ starts at 0, which
    // uploadCalls_ never equals after its increment, so no call is refused until this is set.
    refuseCall_ = uploadCalls_ + call;
    refuseMessage_ = message;
}

void SyncService::setUploadReplyPrefix(const std::string& text)
{
    std::lock_guard lock(mutex_);
    uploadPrefix_ = text;
}

std::vector<int> SyncService::uploadSizes() const
{
    std::lock_guard lock(mutex_);
    return uploadSizes_;
}

void SyncService::repeatLastTransactionsReply()
{
    std::lock_guard lock(mutex_);
    repeatTransactions_ = true;
}

// Checks run in a fixed order, and the first failure decides the message: a wrong method or
// implausible address, then an unknown account, then a wrong password, then a pending account. A
// pending account with a wrong password therefore gets PASSWORD_INCORRECT. Callers hold the mutex.
SyncService::json SyncService::accountReply(const json& request) const
{
    json reply;
    const std::string email = textOf(request, "email");
    const auto refuse = [&reply](const char* message) {
        reply["ok"] = "false";
        reply["message"] = message;
        return reply;
    };
    if (textOf(request, "method") != "account-get-status" || !plausibleEmail(email))
        return refuse("Errors");
    const auto it = accounts_.find(key(email));
    if (it == accounts_.end())
        return refuse("ACCOUNT_DOES_NOT_EXIST");
    // The stored digest is compared verbatim with the "password" member, so the client sends the
    // digest itself.
    if (it->second.digest != textOf(request, "password"))
        return refuse("PASSWORD_INCORRECT");
    if (!it->second.active)
        return refuse("STATUS_ERROR: PENDING");
    reply["ok"] = "true";
    reply["message"] = "";
    return reply;
}

// Builds a status request from the request's own e-mail and password, so the other endpoints need
// no "method" member. On success it returns the account inside the map. On failure it puts the
// refusal, with a time stamp, under "result" and returns null.
SyncService::Account* SyncService::authenticate(const json& request, json& refusal)
{
    const json check = accountReply(json{{"method", "account-get-status"},
                                         {"email", textOf(request, "email")},
                                         {"password", textOf(request, "password")}});
    if (check["ok"] == "true")
        return &accounts_.at(key(textOf(request, "email")));
    refusal["result"] = result("false", check["message"].get<std::string>(), now());
    return nullptr;
}

// Holds the mutex for the whole request, so requests and the test setters are served strictly one
// at a time.
std::string SyncService::handle(const std::string& endpoint, const std::string& body)
{
    std::lock_guard lock(mutex_);
    const json request = json::parse(body, nullptr, false);
    if (request.is_discarded() || !request.is_object())
        return R"({"ok":"false","message":"Errors","result":{"ok":"false","message":"Errors"}})";
    if (endpoint == kEndpoints[0])
        return accountReply(request).dump();

    json reply;
    Account* account = authenticate(request, reply);
    if (endpoint == kEndpoints[1]) {
        // Counted before the authentication result is checked. Refused logins therefore advance
        // uploadCalls() and the refuseUpload() numbering, but they add nothing to uploadSizes().
        ++uploadCalls_;
        const auto sent = request.find("dictionaries");
        const int count = sent != request.end() && sent->is_array() ? int(sent->size()) : 0;
        // A refused call records its size but changes no names and writes no file.
        if (account && uploadCalls_ == refuseCall_) {
            uploadSizes_.push_back(count);
            reply["result"] = result("false", refuseMessage_, now());
        } else if (account) {
            const json* names = nullptr;
            if (const auto it = request.find("dictionaries"); it != request.end() && it->is_array())
                names = &*it;
            uploadSizes_.push_back(count);
            const auto options = request.find("options");
            // Purging happens before the merge. A purge with an empty list therefore still clears
            // the stored names and saves, even though the reply says no data was received.
            if (options != request.end() && options->is_object() && textOf(*options, "purgeDictionaries") == "1")
                account->names.clear();
            if (!names || names->empty()) {
                reply["result"] = result("true", "No data received", now());
            } else {
                // Entries are matched on TITYPE and TIID together. An upload with TITYPE "1" and
                // TIID "7" overwrites the stored entry holding those two values, keeping its
                // position; any other entry is appended. Members that are not objects are skipped.
                for (const json& name : *names) {
                    if (!name.is_object())
                        continue;
                    const auto same = std::find_if(account->names.begin(), account->names.end(), [&name](const json& n) {
                        return textOf(n, "TITYPE") == textOf(name, "TITYPE") && textOf(n, "TIID") == textOf(name, "TIID");
                    });
                    if (same != account->names.end())
                        *same = name;
                    else
                        account->names.push_back(name);
                }
                reply["result"] = result("true", "", now());
            }
            save();
        }
        // The prefix goes before every upload reply, refusals included.
        return uploadPrefix_ + reply.dump();
    }
    // Each queued name is handed over once and also appended to names, where storedNames() then
    // reports it.
    if (endpoint == kEndpoints[2]) {
        json names = json::array();
        if (account) {
            reply["result"] = result("true", "", now());
            for (const json& name : account->queuedNames) {
                names.push_back(name);
                account->names.push_back(name);
            }
            account->queuedNames.clear();
            save();
        }
        reply["dictionaries"] = std::move(names);
        return reply.dump();
    }
    if (endpoint == kEndpoints[3]) {
        // The repeat flag is used up only by an authenticated download. It returns the saved text
        // unchanged and leaves the queue untouched.
        if (account && repeatTransactions_) {
            repeatTransactions_ = false;
            return lastTransactionsReply_;
        }
        json transactions = json::array();
        if (account) {
            reply["result"] = result("true", "", now());
            for (const json& t : account->queuedTransactions)
                transactions.push_back(t);
            account->queuedTransactions.clear();
            save();
        }
        reply["transactions"] = std::move(transactions);
        // Every reply is kept, refusals included, so a repeat gives exactly the text last sent on
        // this endpoint.
        lastTransactionsReply_ = reply.dump();
        return lastTransactionsReply_;
    }
    return R"({"ok":"false","message":"Errors"})";
}

void SyncService::addRoutes(httplib::Server& server)
{
    for (const char* endpoint : kEndpoints) {
        const std::string path = endpoint;
        std::string pattern = path;
        // Escapes each '.' for the route pattern. The search resumes at at + 2 to step over the
        // inserted backslash and the dot, so "/dictionaries-upload.php" becomes
        // "/dictionaries-upload\.php".
        for (std::size_t at = pattern.find('.'); at != std::string::npos; at = pattern.find('.', at + 2))
            pattern.insert(at, "\\");
        // Any folder in front of the endpoint is accepted.
        server.Post("/.*" + pattern, [this, path](const httplib::Request& request, httplib::Response& response) {
            // The captured path, not the requested one, selects the endpoint, so
            // "/sync/dictionaries-upload.php" is handled as the upload endpoint.
            response.set_content(handle(path, request.body), "application/json; charset=UTF-8");
        });
    }
    // Request bodies are limited to 8 MiB, and reads and writes time out after 30 seconds.
    server.set_payload_max_length(8 * 1024 * 1024);
    server.set_read_timeout(30, 0);
    server.set_write_timeout(30, 0);
}

int SyncService::start(const std::string& host, int port)
{
    // A second start() first stops and joins any earlier server before replacing it.
    stop();
    server_ = std::make_unique<httplib::Server>();
    addRoutes(*server_);
    // Port 0 lets httplib pick a free port and report it. Otherwise a successful bind gives back
    // the requested port. Either failure yields -1.
    const int bound = port == 0 ? server_->bind_to_any_port(host) : (server_->bind_to_port(host, port) ? port : -1);
    if (bound < 0) {
        server_.reset();
        return -1;
    }
    // The port is already bound here; the thread only runs the accept loop.
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Bound and listening already; wait until the accept loop runs so that stop() is heard.
    for (int i = 0; i < 500 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // The wait lasts at most 500 × 2 ms, one second. The port is returned even if the loop has not
    // started by then.
    return bound;
}

// Unlike start(), this does not stop an earlier server. server_ stays set after it returns, until
// stop() or the destructor releases it.
bool SyncService::listenBlocking(const std::string& host, int port)
{
    server_ = std::make_unique<httplib::Server>();
    addRoutes(*server_);
    return server_->listen(host, port);
}

// Joins and releases nothing, which keeps it limited to the server's stop call.
void SyncService::interrupt()
{
    if (server_)
        server_->stop();
}

// Stopping the server first lets listen_after_bind return, so the join does not block. The server
// is released only after its thread has ended. A repeated call finds a null server and an
// unjoinable thread, and does nothing.
void SyncService::stop()
{
    if (server_)
        server_->stop();
    if (thread_.joinable())
        thread_.join();
    server_.reset();
}
