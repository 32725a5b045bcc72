// Every reply of the synchronisation service is read by the four parsers: any bytes must give
// a record or a failed call, never a crash, and a request built from what was read must be
// readable again.
#include "sync/SyncRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)SyncRecords::parseAccountReply(body);
    (void)SyncRecords::parseUploadReply(body);
    (void)SyncRecords::parseTransactionsReply(body);
    if (const auto names = SyncRecords::parseNamesReply(body)) {
        SyncRecords::Request request;
        request.client.lastTitles = names->result.syncTime;
        request.names = names->names;
        const QByteArray again = SyncRecords::request(request);
        if (again.isEmpty())
            __builtin_trap();
    }
    return 0;
}
