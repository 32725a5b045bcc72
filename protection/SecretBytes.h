#pragma once
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <vector>

// Bytes that must not outlive their use: the access password, keys, decrypted vault text.
// The storage is wiped (OPENSSL_cleanse) when the value is cleared, replaced or destroyed.
// A QByteArray is never the owner: its implicit sharing would leave unwiped copies behind.
class SecretBytes
{
public:
    SecretBytes() = default;
    SecretBytes(const char* data, std::size_t size);
    // Takes the bytes of text and wipes the caller's array (which must not be shared).
    static SecretBytes takeFrom(QByteArray& bytes);
    // The access password from typed text: its Windows-1252 bytes. Text with characters that
    // code page cannot hold gives an empty value and lists them in unencodable.
    static SecretBytes fromPassword(const QString& text, QString* unencodable = nullptr);

    SecretBytes(const SecretBytes& other);
    SecretBytes& operator=(const SecretBytes& other);
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    ~SecretBytes();

    void clear();
    void append(const char* data, std::size_t size);
    bool isEmpty() const { return bytes_.empty(); }
    std::size_t size() const { return bytes_.size(); }
    const unsigned char* data() const { return bytes_.data(); }
    const char* chars() const { return reinterpret_cast<const char*>(bytes_.data()); }
    // A view for readers that want a QByteArray; valid while this value is unchanged.
    QByteArray view() const { return QByteArray::fromRawData(chars(), qsizetype(bytes_.size())); }
    bool operator==(const SecretBytes& other) const { return bytes_ == other.bytes_; }

private:
    void reserveWiped(std::size_t capacity);
    std::vector<unsigned char> bytes_;
};
