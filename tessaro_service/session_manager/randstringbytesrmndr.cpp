#include "randstringbytesrmndr.h"

#include <openssl/rand.h>

#include <array>
#include <stdexcept>
#include <string_view>

namespace tessaro::sessions {

std::string RandStringBytesRmndr(std::size_t n)
{
    constexpr std::string_view letters
        = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // Bytes from 248 up would favour the first letters; they are drawn again.
    constexpr unsigned int limit = 256 / letters.size() * letters.size();

    std::string out;
    out.reserve(n);
    std::array<unsigned char, 64> bytes{};
    while (out.size() < n) {
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
            throw std::runtime_error("the secure random source failed");
        for (const unsigned char b : bytes) {
            if (b >= limit)
                continue;
            out.push_back(letters[b % letters.size()]);
            if (out.size() == n)
                break;
        }
    }
    return out;
}

} // namespace tessaro::sessions
