// Checks, under Wine, that the Windows build's libcurl (scripts/windows/
// build-curl.sh: HTTP and HTTPS only, TLS by Schannel, linked statically)
// does what the desktop's sending to a facility's server asks of it: GET and
// PUT against a CouchDB-compatible server with their status codes and bodies
// passed through (created, conflict, wrong password, no such database), a
// server that is not there, and over HTTPS a certificate the system does not
// trust refused, trusted through a CA file (by name; by address this curl's
// Schannel check refuses it), or accepted by its pinned public key while a
// wrong pin is refused. tests/e2e/windows_http_client.sh starts
// the servers on 127.0.0.1 and runs it:
//   kettavo_http_client_check HTTP_BASE CLOSED_BASE HTTPS_PORT CA_FILE PIN
// (HTTP_BASE a pouchdb-server, CLOSED_BASE a port nothing listens on,
// HTTPS_PORT a server's with the certificate in CA_FILE, made for localhost
// and 127.0.0.1, PIN "sha256//..." of its public key). Prints a line per
// case; exits 1 if any case fails.
#include <curl/curl.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Request {
  const char* method = "GET";
  std::string url;
  std::string body;           // sent as JSON when not empty
  std::string user_password;  // "user:password" for Basic authentication
  bool verify_peer = true;
  std::string ca_file;
  std::string pin;
};

Request get(std::string url) {
  Request request;
  request.url = std::move(url);
  return request;
}

Request put(std::string url, std::string body = "") {
  Request request = get(std::move(url));
  request.method = "PUT";
  request.body = std::move(body);
  return request;
}

Request as_user(Request request, std::string user_password) {
  request.user_password = std::move(user_password);
  return request;
}

// verify_peer on with ca_file empty: the system's store; off with a pin:
// the pin alone, as for a facility's own certificate.
Request over_tls(Request request, bool verify_peer, std::string ca_file, std::string pin) {
  request.verify_peer = verify_peer;
  request.ca_file = std::move(ca_file);
  request.pin = std::move(pin);
  return request;
}

struct Reply {
  CURLcode code = CURLE_OK;
  long status = 0;
  std::string body;
  std::string error;
};

size_t collect(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

Reply perform(const Request& request) {
  Reply reply;
  CURL* handle = curl_easy_init();
  if (handle == nullptr) {
    reply.code = CURLE_FAILED_INIT;
    return reply;
  }
  char error[CURL_ERROR_SIZE] = {};
  curl_slist* headers = nullptr;
  curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method);
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, collect);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply.body);
  // Bounded: a case that hangs fails instead of stopping the run.
  curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, 5000L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 15000L);
  if (!request.body.empty()) {
    headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.c_str());
    curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
  }
  if (!request.user_password.empty()) {
    curl_easy_setopt(handle, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(handle, CURLOPT_USERPWD, request.user_password.c_str());
  }
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, request.verify_peer ? 1L : 0L);
  curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, request.verify_peer ? 2L : 0L);
  if (!request.ca_file.empty()) curl_easy_setopt(handle, CURLOPT_CAINFO, request.ca_file.c_str());
  if (!request.pin.empty()) curl_easy_setopt(handle, CURLOPT_PINNEDPUBLICKEY, request.pin.c_str());
  // A test certificate names no revocation list, which Schannel would
  // otherwise insist on reaching.
  curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NO_REVOKE));

  reply.code = curl_easy_perform(handle);
  curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.status);
  reply.error = error;
  curl_slist_free_all(headers);
  curl_easy_cleanup(handle);
  return reply;
}

struct Case {
  const char* name;
  const char* not_under_wine;  // why Wine cannot show it, or nullptr
  Request request;
  CURLcode code;        // what curl_easy_perform must return
  long status;          // the HTTP status that must come back (0: none)
  const char* in_body;  // a piece the answer's body must hold ("" for any)
};

// Wine's ntdll has an export of its own that Windows' has not.
bool under_wine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool run(const Case& c) {
  if (c.not_under_wine != nullptr && under_wine()) {
    std::printf("skip %s: %s\n", c.name, c.not_under_wine);
    return true;
  }
  const Reply reply = perform(c.request);
  const bool ok = reply.code == c.code && reply.status == c.status &&
                  reply.body.find(c.in_body) != std::string::npos;
  std::printf("%s %s: curl %d (%s) HTTP %ld%s%s\n", ok ? "ok  " : "FAIL", c.name,
              static_cast<int>(reply.code), curl_easy_strerror(reply.code), reply.status,
              reply.error.empty() ? "" : "; ", reply.error.c_str());
  if (!ok) {
    std::printf("     wanted curl %d HTTP %ld with \"%s\" in the body; body: %.300s\n",
                static_cast<int>(c.code), c.status, c.in_body, reply.body.c_str());
  }
  return ok;
}

// The build is what build-curl.sh asks for: Schannel, HTTP and HTTPS alone.
bool check_build() {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  std::string protocols;
  for (const char* const* p = info->protocols; *p != nullptr; ++p)
    protocols += std::string(*p) + " ";
  const bool ok = info->ssl_version != nullptr && std::strstr(info->ssl_version, "Schannel") &&
                  protocols == "http https ";
  std::printf("%s libcurl %s, TLS by %s, protocols: %s\n", ok ? "ok  " : "FAIL", info->version,
              info->ssl_version ? info->ssl_version : "(none)", protocols.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s HTTP_BASE CLOSED_BASE HTTPS_PORT CA_FILE PIN\n", argv[0]);
    return 2;
  }
  const std::string http = argv[1], closed = argv[2], ca_file = argv[4], pin = argv[5];
  const std::string https = std::string("https://127.0.0.1:") + argv[3];
  // Schannel's own name check in this curl matches names, not addresses
  // (curl's issue 15149), so the CA file's case goes by name.
  const std::string https_by_name = std::string("https://localhost:") + argv[3];
  // The hash of 32 zero bytes: no key's.
  const std::string wrong_pin = "sha256//AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
  const std::string db = http + "/kettavo-http-check";
  const std::string doc = db + "/session-1";
  const std::string row = R"({"type":"session","score":7,"player":{"key":"p1","name":"A"}})";

  if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return 1;
  const char* wine_store = "Wine's Schannel checks no chain of its own and lets it through";
  const std::vector<Case> cases = {
      {"server's welcome", nullptr, get(http + "/"), CURLE_OK, 200, "Welcome"},
      {"database created", nullptr, put(db), CURLE_OK, 201, "\"ok\":true"},
      {"document put", nullptr, put(doc, row), CURLE_OK, 201, "\"rev\":\"1-"},
      {"document read back", nullptr, get(doc), CURLE_OK, 200, "\"score\":7"},
      {"same document again is a conflict", nullptr, put(doc, row), CURLE_OK, 409, "conflict"},
      {"wrong password", nullptr, as_user(get(db), "device:wrong"), CURLE_OK, 401, "unauthorized"},
      {"no such database", nullptr, get(http + "/no-such-database"), CURLE_OK, 404, "not_found"},
      {"server not there", nullptr, get(closed + "/"), CURLE_COULDNT_CONNECT, 0, ""},
      {"https: certificate not in the system's store", wine_store, get(https + "/"),
       CURLE_PEER_FAILED_VERIFICATION, 0, ""},
      {"https: certificate trusted through a CA file", nullptr,
       over_tls(get(https_by_name + "/"), true, ca_file, ""), CURLE_OK, 200, "\"tls\":\"ok\""},
      {"https: CA file, address not checked by name", nullptr,
       over_tls(get(https + "/"), true, ca_file, ""), CURLE_PEER_FAILED_VERIFICATION, 0, ""},
      {"https: pinned public key", nullptr, over_tls(get(https + "/"), false, "", pin), CURLE_OK,
       200, "\"tls\":\"ok\""},
      {"https: wrong pin", nullptr, over_tls(get(https + "/"), false, "", wrong_pin),
       CURLE_SSL_PINNEDPUBKEYNOTMATCH, 0, ""},
  };

  bool all = check_build();
  for (const Case& c : cases) all = run(c) && all;
  curl_global_cleanup();
  std::printf("%s\n", all ? "all cases passed" : "some cases failed");
  return all ? 0 : 1;
}
