// Login passwords are kept only as a salted SHA-256 hash and compared in
// constant time; the password itself is never stored or logged.
#pragma once

#include <string>

namespace orvane {

// Lower-case hex SHA-256 of `data`.
std::string sha256Hex(const std::string& data);
// A new random salt (hex).
std::string newSalt();
std::string passwordHash(const std::string& salt, const std::string& password);
// Compares without stopping at the first difference.
bool sameHash(const std::string& a, const std::string& b);

}  // namespace orvane
