#include "accesstoken.h"

#include "accesclaims.h"

#include <boost/json/parse.hpp>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <optional>

namespace tessaro::token {

namespace {

// Decodes unpadded base64url; padding and characters outside the alphabet are refused.
std::optional<std::string> decodeSegment(std::string_view text)
{
    static const std::array<signed char, 256> table = [] {
        std::array<signed char, 256> t{};
        t.fill(-1);
        const std::string_view alphabet
            = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
        for (std::size_t i = 0; i < alphabet.size(); ++i)
            t[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
        return t;
    }();

    if (text.size() % 4 == 1)
        return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    unsigned int buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const int value = table[static_cast<unsigned char>(c)];
        if (value < 0)
            return std::nullopt;
        buffer = (buffer << 6) | static_cast<unsigned int>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    return out;
}

const EVP_MD *digestFor(std::string_view alg)
{
    if (alg == "HS256")
        return EVP_sha256();
    if (alg == "HS384")
        return EVP_sha384();
    if (alg == "HS512")
        return EVP_sha512();
    return nullptr;
}

TokenCheck failure(std::string reason)
{
    TokenCheck check;
    check.reason = std::move(reason);
    return check;
}

std::optional<boost::json::object> parseObject(std::string_view segment)
{
    const auto decoded = decodeSegment(segment);
    if (!decoded)
        return std::nullopt;
    boost::system::error_code ec;
    auto value = boost::json::parse(*decoded, ec);
    if (ec || !value.is_object())
        return std::nullopt;
    return std::move(value.as_object());
}

} // namespace

TokenCheck verifyAccessToken(std::string_view token, std::string_view key,
                             std::chrono::system_clock::time_point now)
{
    const auto firstDot = token.find('.');
    const auto secondDot = firstDot == std::string_view::npos ? firstDot
                                                              : token.find('.', firstDot + 1);
    if (secondDot == std::string_view::npos
        || token.find('.', secondDot + 1) != std::string_view::npos)
        return failure("token contains an invalid number of segments");

    const auto headerSegment = token.substr(0, firstDot);
    const auto signingInput = token.substr(0, secondDot);
    const auto payloadSegment = token.substr(firstDot + 1, secondDot - firstDot - 1);
    const auto signatureSegment = token.substr(secondDot + 1);

    const auto header = parseObject(headerSegment);
    if (!header)
        return failure("token is malformed: unreadable header");
    const auto *alg = header->if_contains("alg");
    if (!alg || !alg->is_string())
        return failure("token is malformed: header has no algorithm");
    const EVP_MD *digest = digestFor(alg->get_string());
    if (!digest)
        return failure("signing method is not allowed");

    // An empty key would let anyone sign; no token verifies without a key.
    if (key.empty())
        return failure("no signing key is configured");

    const auto signature = decodeSegment(signatureSegment);
    if (!signature)
        return failure("token is malformed: unreadable signature");
    std::array<unsigned char, EVP_MAX_MD_SIZE> expected{};
    unsigned int expectedLength = 0;
    if (!HMAC(digest, key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char *>(signingInput.data()), signingInput.size(),
              expected.data(), &expectedLength))
        return failure("signature could not be computed");
    if (signature->size() != expectedLength
        || CRYPTO_memcmp(signature->data(), expected.data(), expectedLength) != 0)
        return failure("signature is invalid");

    const auto payload = parseObject(payloadSegment);
    if (!payload)
        return failure("token is malformed: unreadable claims");
    std::string error;
    const auto claims = AccesClaims::fromJson(*payload, error);
    if (!claims)
        return failure(error);
    if (auto invalid = claims->validate(now); !invalid.empty())
        return failure(std::move(invalid));

    TokenCheck check;
    check.valid = true;
    check.user = claims->sub;
    return check;
}

TokenCheck AccessValidation(std::string_view token, std::string_view key)
{
    return verifyAccessToken(token, key, std::chrono::system_clock::now());
}

} // namespace tessaro::token
