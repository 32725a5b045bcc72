#include "protection/StoredCipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace {

void require(bool ok, const char* what)
{
    if (!ok)
        throw std::runtime_error(what);
}

} // namespace

StoredCipher::StoredCipher(const SecretBytes& password, Direction direction)
    : direction_(direction)
{
    unsigned int digestLength = 0;
    require(EVP_Digest(password.data(), password.size(), key_.data(), &digestLength, EVP_sha1(), nullptr) == 1
                && digestLength == 20,
            "SHA-1 digest failed");
    std::memset(key_.data() + 20, 0xFF, 12);

    cbc_ = EVP_CIPHER_CTX_new();
    ecb_ = EVP_CIPHER_CTX_new();
    require(cbc_ && ecb_, "cipher context not available");
    require(EVP_EncryptInit_ex(ecb_, EVP_aes_256_ecb(), nullptr, key_.data(), nullptr) == 1, "AES set-up failed");
    EVP_CIPHER_CTX_set_padding(ecb_, 0);
    std::array<unsigned char, BlockSize> allOnes;
    allOnes.fill(0xFF);
    encryptBlock(allOnes.data(), iv_.data());
    require(EVP_CipherInit_ex(cbc_, EVP_aes_256_cbc(), nullptr, key_.data(), iv_.data(),
                              direction == Direction::Encrypt ? 1 : 0) == 1,
            "AES set-up failed");
    EVP_CIPHER_CTX_set_padding(cbc_, 0);
    chain_ = iv_;
}

StoredCipher::~StoredCipher()
{
    // EVP_CIPHER_CTX_free wipes the key schedules and chaining state it holds.
    EVP_CIPHER_CTX_free(cbc_);
    EVP_CIPHER_CTX_free(ecb_);
    OPENSSL_cleanse(key_.data(), key_.size());
    OPENSSL_cleanse(iv_.data(), iv_.size());
    OPENSSL_cleanse(chain_.data(), chain_.size());
}

void StoredCipher::encryptBlock(const unsigned char* in, unsigned char* out)
{
    int written = 0;
    require(EVP_EncryptUpdate(ecb_, out, &written, in, int(BlockSize)) == 1 && written == int(BlockSize),
            "AES block encryption failed");
}

StoredCipher::CheckBlock StoredCipher::checkBlock()
{
    // Always the encryption of the key block, whichever way this object runs.
    CheckBlock block;
    std::array<unsigned char, BlockSize> chain = iv_;
    for (std::size_t offset = 0; offset < CheckBlockSize; offset += BlockSize) {
        unsigned char mixed[BlockSize];
        for (std::size_t i = 0; i < BlockSize; ++i)
            mixed[i] = key_[offset + i] ^ chain[i];
        encryptBlock(mixed, block.data() + offset);
        std::memcpy(chain.data(), block.data() + offset, BlockSize);
        OPENSSL_cleanse(mixed, sizeof mixed);
    }
    return block;
}

void StoredCipher::restart()
{
    require(EVP_CipherInit_ex(cbc_, nullptr, nullptr, nullptr, iv_.data(), -1) == 1, "AES restart failed");
    chain_ = iv_;
    ended_ = false;
}

void StoredCipher::process(const unsigned char* in, unsigned char* out, std::size_t size)
{
    if (ended_)
        throw std::logic_error("the stream already ended with a partial block");
    const std::size_t full = size - size % BlockSize;
    if (full > 0) {
        // The chaining block after these blocks is their last ciphertext block: the input when
        // decrypting (copied first, as in and out may share a buffer), the output when encrypting.
        std::array<unsigned char, BlockSize> nextChain = chain_;
        if (direction_ == Direction::Decrypt)
            std::memcpy(nextChain.data(), in + full - BlockSize, BlockSize);
        std::size_t done = 0;
        while (done < full) {
            // EVP takes int lengths: large buffers go through in slices.
            const std::size_t slice = std::min<std::size_t>(full - done, std::size_t(1) << 30);
            int written = 0;
            require(EVP_CipherUpdate(cbc_, out + done, &written, in + done, int(slice)) == 1
                        && std::size_t(written) == slice,
                    "AES encryption failed");
            done += slice;
        }
        if (direction_ == Direction::Encrypt)
            std::memcpy(nextChain.data(), out + full - BlockSize, BlockSize);
        chain_ = nextChain;
    }
    const std::size_t tail = size - full;
    if (tail > 0) {
        // The tail rule: XOR with the encrypted chaining block, in both directions; the chaining
        // block does not advance, and nothing may follow.
        unsigned char stream[BlockSize];
        encryptBlock(chain_.data(), stream);
        for (std::size_t i = 0; i < tail; ++i)
            out[full + i] = in[full + i] ^ stream[i];
        OPENSSL_cleanse(stream, sizeof stream);
        ended_ = true;
    }
}
