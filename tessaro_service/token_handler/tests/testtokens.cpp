#include "testtokens.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

std::string base64Url(std::string_view bytes)
{
    static const char alphabet[]
        = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string out;
    unsigned int buffer = 0;
    int bits = 0;
    for (const unsigned char c : bytes) {
        buffer = (buffer << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out.push_back(alphabet[(buffer >> bits) & 0x3F]);
        }
    }
    if (bits > 0)
        out.push_back(alphabet[(buffer << (6 - bits)) & 0x3F]);
    return out;
}

std::string makeToken(std::string_view headerJson, std::string_view payloadJson,
                      std::string_view key, std::string_view alg)
{
    const std::string input = base64Url(headerJson) + "." + base64Url(payloadJson);
    const EVP_MD *digest = alg == "HS256"   ? EVP_sha256()
                           : alg == "HS384" ? EVP_sha384()
                           : alg == "HS512" ? EVP_sha512()
                                            : nullptr;
    std::string signature;
    if (digest) {
        unsigned char mac[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        HMAC(digest, key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char *>(input.data()), input.size(), mac, &length);
        signature.assign(reinterpret_cast<const char *>(mac), length);
    }
    return input + "." + base64Url(signature);
}

std::string makeToken(std::string_view payloadJson, std::string_view key, std::string_view alg)
{
    return makeToken("{\"alg\":\"" + std::string(alg) + "\",\"typ\":\"JWT\"}", payloadJson, key,
                     alg);
}
