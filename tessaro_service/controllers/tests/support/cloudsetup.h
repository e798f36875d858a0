#pragma once

#include "serviceprocess.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace tessaro::testing {

// Starts the cloud server in dir on port: a new self-signed certificate, the process log
// "service.log", the per-user logs under "logs/", the given ".env" text (none when empty) and
// the settings on top of the environment. Throws when it does not listen within 15 seconds.
std::unique_ptr<ServiceProcess> startCloudService(const TemporaryDirectory &dir,
                                                  unsigned short port,
                                                  const std::map<std::string, std::string> &settings,
                                                  const std::string &dotEnv = {});

// Writes a new self-signed certificate for 127.0.0.1 and its private key (PEM) into dir as
// "cert.pem" and "key.pem". Returns the error text, empty on success.
std::string makeSelfSignedCertificate(const std::string &dir);

// A TCP port on 127.0.0.1 that nothing listened on a moment ago.
unsigned short freeTcpPort();
// True once a TCP connection to 127.0.0.1:port succeeds within the timeout.
bool waitUntilListening(unsigned short port, std::chrono::milliseconds timeout);

// An HS256 access token for the user (UUID text) that expires after validFor.
std::string signedAccessToken(const std::string &user, const std::string &key,
                              std::chrono::seconds validFor = std::chrono::hours(1));
std::string randomUuid();
std::string readFile(const std::string &path);

} // namespace tessaro::testing
