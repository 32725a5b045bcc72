#pragma once
#include "protection/SecretBytes.h"

// The access password of this run: typed at start or in the vault's password dialog, the key of
// the encrypted database and of the vault. Held only in memory (wiped when cleared and at exit),
// never written to any file, setting or database.
class AccessPassword
{
public:
    static AccessPassword& instance();

    bool isSet() const { return !value_.isEmpty() || set_; }
    const SecretBytes& value() const { return value_; }
    void set(SecretBytes value)
    {
        value_ = std::move(value);
        set_ = true;
    }
    void clear()
    {
        value_.clear();
        set_ = false;
    }

private:
    SecretBytes value_;
    bool set_ = false; // an empty password typed on purpose still counts as given
};
