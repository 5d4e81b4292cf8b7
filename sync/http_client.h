// http_client.h: the few HTTP requests a device makes of a facility's server,
// behind an interface so the sending's logic is tested against fakes and a
// loopback server alike. One client serves one server and one user; its
// password never appears in what it reports.
#pragma once

#include <memory>
#include <string>

// Why no answer came.
enum class HttpFailure {
  none,         // the server answered (any status)
  unreachable,  // no connection, or it broke or timed out before the answer
  certificate,  // TLS refused the server's certificate or its pinned key
  cancelled,    // cancel() was called
};

struct HttpResponse {
  HttpFailure failure = HttpFailure::none;
  int status = 0;  // the HTTP status when the server answered
  std::string body;
  std::string error;  // what went wrong, for a log line: never the password
};

struct HttpClientOptions {
  std::string user;
  std::string password;
  // The SHA-256 of the server's public key, as 64 hex digits (colons allowed)
  // or curl's sha256//<base64>: when set, that key is trusted in place of the
  // certificate authorities and the host name.
  std::string fingerprint;
  long connect_timeout_seconds = 10;
  long request_timeout_seconds = 60;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // One request with basic authentication; `body` sent as JSON when not
  // empty. Calls are serialised: use from one thread at a time is the rule,
  // from several is safe.
  virtual HttpResponse send(const std::string& method, const std::string& url,
                            const std::string& body = {}) = 0;
  // Makes the request under way, and every later one, end at once as
  // cancelled. Safe from any thread.
  virtual void cancel() = 0;
};

// curl's sha256//<base64> form of a fingerprint in either accepted form,
// or "" when it is neither.
std::string pinned_key_form(const std::string& fingerprint);
