// http_client_none.cpp: the HTTP client of a build without libcurl: every
// request fails as a server that cannot be reached, and says why.
#include "http_client_factory.h"

namespace {

class NoHttpClient final : public HttpClient {
 public:
  HttpResponse send(const std::string&, const std::string&, const std::string&) override {
    return {HttpFailure::unreachable, 0, {}, "this build has no HTTP client"};
  }
  void cancel() override {}
};

}  // namespace

std::unique_ptr<HttpClient> make_http_client(HttpClientOptions) {
  return std::make_unique<NoHttpClient>();
}
