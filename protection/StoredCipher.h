#pragma once
#include "protection/SecretBytes.h"

#include <array>
#include <cstddef>

struct evp_cipher_ctx_st;

// The cipher of the encrypted files (the database at rest, the vault), kept byte for byte so
// that files move between this program and the Windows one:
// - key block: SHA-1 of the password's Windows-1252 bytes (no salt, no rounds), then twelve 0xFF;
//   the whole 32 bytes are the AES-256 key;
// - initial vector: the AES encryption of sixteen 0xFF bytes under that key;
// - CBC without padding; a last part shorter than a block is XORed with the encryption of the
//   chaining block (the last full ciphertext block, or the initial vector), so the output is as
//   long as the input;
// - a file is the 32-byte check block (the key block encrypted from the initial vector) followed
//   by the data encrypted from the initial vector again.
// The format is weak by today's measure (an unsalted fast digest); it is kept for compatibility.
//
// Every key, schedule and chaining byte is wiped when the object goes.
class StoredCipher
{
public:
    static constexpr std::size_t BlockSize = 16;
    static constexpr std::size_t CheckBlockSize = 32;
    static constexpr std::size_t ChunkSize = 8192;
    using CheckBlock = std::array<unsigned char, CheckBlockSize>;

    enum class Direction { Encrypt, Decrypt };

    StoredCipher(const SecretBytes& password, Direction direction);
    ~StoredCipher();
    StoredCipher(const StoredCipher&) = delete;
    StoredCipher& operator=(const StoredCipher&) = delete;

    // The first 32 bytes of every file written with this password.
    CheckBlock checkBlock();
    // Starts the data part: the chaining goes back to the initial vector.
    void restart();
    // Encrypts or decrypts size bytes from in to out (they may be the same buffer). Calls
    // continue the chaining; a size that is not a multiple of 16 ends the stream with the tail
    // rule, and no later call is accepted (it throws std::logic_error).
    void process(const unsigned char* in, unsigned char* out, std::size_t size);

private:
    void encryptBlock(const unsigned char* in, unsigned char* out);

    Direction direction_;
    std::array<unsigned char, 32> key_{};
    std::array<unsigned char, BlockSize> iv_{};
    std::array<unsigned char, BlockSize> chain_{};
    evp_cipher_ctx_st* cbc_ = nullptr;
    evp_cipher_ctx_st* ecb_ = nullptr;
    bool ended_ = false;
};
