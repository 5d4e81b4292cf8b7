// curl_http_client.cpp: the HTTP client over libcurl. Certificates are
// verified against the system's authorities and the host name, unless a
// fingerprint pins the server's public key instead (a facility's own
// certificate). Every request has a connection timeout, a whole-request
// timeout and a stall limit, so a cut line ends a request rather than
// holding it. The password goes to curl as basic authentication only:
// never in an address, and scrubbed from any error text.
#include <curl/curl.h>

#include <atomic>
#include <mutex>

#include "http_client_factory.h"

namespace {

std::once_flag curl_ready;

size_t take_body(char* data, size_t size, size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

HttpFailure failure_of(CURLcode code) {
  switch (code) {
    case CURLE_OK:
      return HttpFailure::none;
    case CURLE_ABORTED_BY_CALLBACK:
      return HttpFailure::cancelled;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
      return HttpFailure::certificate;
    default:
      return HttpFailure::unreachable;
  }
}

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(HttpClientOptions options) : options_(std::move(options)) {
    std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    pinned_ = options_.fingerprint.empty() ? std::string() : pinned_key_form(options_.fingerprint);
    handle_ = curl_easy_init();
  }
  ~CurlHttpClient() override {
    if (handle_) curl_easy_cleanup(handle_);
  }
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpResponse send(const std::string& method, const std::string& url,
                    const std::string& body) override {
    const std::lock_guard lock(mutex_);
    if (cancelled_) return {HttpFailure::cancelled, 0, {}, "cancelled"};
    if (!handle_) return {HttpFailure::unreachable, 0, {}, "curl could not start"};
    if (!options_.fingerprint.empty() && pinned_.empty()) {
      // A fingerprint that is none pins nothing: refuse rather than trust any key.
      return {HttpFailure::certificate, 0, {}, "the fingerprint is not a SHA-256 in hex"};
    }
    CURL* h = handle_;
    curl_easy_reset(h);
    HttpResponse response;
    char error[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Accept: application/json");
    if (!body.empty()) headers = curl_slist_append(headers, "Content-Type: application/json");
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // timeouts on a thread that is not the main one
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (method == "HEAD") curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
    if (!body.empty()) {
      curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
      curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    if (!options_.user.empty()) {
      curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
      curl_easy_setopt(h, CURLOPT_USERNAME, options_.user.c_str());
      curl_easy_setopt(h, CURLOPT_PASSWORD, options_.password.c_str());
    }
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, options_.connect_timeout_seconds);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, options_.request_timeout_seconds);
    // A connection that stalls (under a byte a second for 20 seconds) is cut.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 20L);
    if (pinned_.empty()) {
      curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
      curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    } else {
      // The facility's own certificate: its key is the trust, whoever signed
      // it and whatever name it has (tablets reach it by an address).
      curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
      curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
      curl_easy_setopt(h, CURLOPT_PINNEDPUBLICKEY, pinned_.c_str());
    }
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &response.body);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, stop_if_cancelled);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);

    const CURLcode code = curl_easy_perform(h);
    curl_slist_free_all(headers);
    response.failure = failure_of(code);
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
      response.status = static_cast<int>(status);
    } else {
      response.body.clear();
      response.error = scrubbed(std::string(curl_easy_strerror(code)) +
                                (error[0] ? std::string(": ") + error : std::string()));
    }
    return response;
  }

  void cancel() override { cancelled_ = true; }

 private:
  static int stop_if_cancelled(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<CurlHttpClient*>(self)->cancelled_ ? 1 : 0;
  }

  std::string scrubbed(std::string text) const {
    const std::string& secret = options_.password;
    if (secret.empty()) return text;
    for (auto at = text.find(secret); at != std::string::npos; at = text.find(secret, at)) {
      text.replace(at, secret.size(), "***");
    }
    return text;
  }

  HttpClientOptions options_;
  std::string pinned_;
  std::mutex mutex_;
  CURL* handle_ = nullptr;
  std::atomic<bool> cancelled_{false};
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client(HttpClientOptions options) {
  return std::make_unique<CurlHttpClient>(std::move(options));
}
