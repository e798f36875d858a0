#pragma once

#include <string>
#include <string_view>

// Builds compact tokens for the tests: base64url (unpadded) header and payload, signed with
// HMAC under the digest that alg names (HS256, HS384, HS512); any other alg gets an empty
// signature.
std::string base64Url(std::string_view bytes);
std::string makeToken(std::string_view headerJson, std::string_view payloadJson,
                      std::string_view key, std::string_view alg);
std::string makeToken(std::string_view payloadJson, std::string_view key,
                      std::string_view alg = "HS256");
