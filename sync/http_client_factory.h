// curl_http_client.h: where the build has libcurl, the HTTP client is
// curl's (curl_http_client.cpp: certificates verified or the server's
// public key pinned, timeouts on every request); a build without it gets a
// client that never reaches a server (http_client_none.cpp), so the rest of
// the program is the same.
#pragma once

#include <memory>

#include "http_client.h"

std::unique_ptr<HttpClient> make_http_client(HttpClientOptions options);
