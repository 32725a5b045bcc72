/*
 * Keeps secret bytes in a std::vector whose whole allocated block is wiped with OPENSSL_cleanse
 * before it is released, replaced or destroyed. append grows the storage only through
 * reserveWiped, which copies into a larger block and wipes the old one. takeFrom and fromPassword
 * also wipe the QByteArray they read from.
 */
#include "protection/SecretBytes.h"

#include "shell/Win1252.h"

#include <openssl/crypto.h>

#include <algorithm>

SecretBytes::SecretBytes(const char* data, std::size_t size)
{
    append(data, size);
}

SecretBytes SecretBytes::takeFrom(QByteArray& bytes)
{
    SecretBytes secret(bytes.constData(), std::size_t(bytes.size()));
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
    return secret;
}

SecretBytes SecretBytes::fromPassword(const QString& text, QString* unencodable)
{
    Win1252::Encoded encoded = Win1252::encode(text);
    if (unencodable)
        *unencodable = encoded.unencodable;
    // On failure the partly encoded bytes are still moved into a temporary and wiped through
    // takeFrom, and the resulting secret is dropped at once.
    if (!encoded.ok()) {
        QByteArray dropped = std::move(encoded.bytes);
        takeFrom(dropped);
        return {};
    }
    return takeFrom(encoded.bytes);
}

SecretBytes::SecretBytes(const SecretBytes& other)
{
    append(other.chars(), other.size());
}

SecretBytes& SecretBytes::operator=(const SecretBytes& other)
{
    if (this != &other) {
        clear();
        append(other.chars(), other.size());
    }
    return *this;
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : bytes_(std::move(other.bytes_))
{
    // The moved-from value is left empty.
    other.bytes_.clear();
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    if (this != &other) {
        clear();
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
    }
    return *this;
}

SecretBytes::~SecretBytes()
{
    clear();
}

void SecretBytes::clear()
{
    // The whole capacity is wiped, not only size, because bytes from earlier, longer contents may
    // remain past the end.
    if (bytes_.capacity() > 0)
        OPENSSL_cleanse(bytes_.data(), bytes_.capacity());
    bytes_.clear();
}

void SecretBytes::reserveWiped(std::size_t capacity)
{
    if (capacity <= bytes_.capacity())
        return;
    // Growing moves the bytes: the old block is wiped before it is given back.
    std::vector<unsigned char> larger;
    // Example: with capacity 8 holding 8 bytes, appending 3 asks for 11, and the new block
    // reserves max(11, 16) = 16, so repeated appends do not reallocate each time.
    larger.reserve(std::max(capacity, bytes_.capacity() * 2));
    larger.assign(bytes_.begin(), bytes_.end());
    clear();
    bytes_.swap(larger);
}

void SecretBytes::append(const char* data, std::size_t size)
{
    if (size == 0)
        return;
    reserveWiped(bytes_.size() + size);
    const auto* first = reinterpret_cast<const unsigned char*>(data);
    bytes_.insert(bytes_.end(), first, first + size);
}
