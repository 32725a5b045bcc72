#pragma once
#include <firebird/Interface.h>

#include "store/db/FirebirdClient.h"

// A throwing status for one call sequence; disposed when it leaves scope.
class FbStatus
{
public:
    FbStatus() : wrapper_(FirebirdClient::master()->getStatus()) {}
    ~FbStatus() { wrapper_.dispose(); }
    FbStatus(const FbStatus&) = delete;
    FbStatus& operator=(const FbStatus&) = delete;
    Firebird::ThrowStatusWrapper* operator&() { return &wrapper_; }

private:
    Firebird::ThrowStatusWrapper wrapper_;
};

// Runs a block of engine calls and turns an engine failure into DbError.
template <typename Fn>
auto fbCall(Fn&& fn) -> decltype(fn())
{
    try {
        return fn();
    } catch (const Firebird::FbException& e) {
        throw FirebirdClient::toError(e);
    }
}
