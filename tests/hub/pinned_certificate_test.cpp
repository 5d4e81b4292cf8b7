// A facility's own certificate, trusted by its public key's SHA-256: a TLS
// server on loopback (openssl s_server with a certificate made here) is
// reached with the right fingerprint, in either form, and refused without
// one, with another, or with one that is none.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "http_client_factory.h"
#include "hub_sync.h"
#include "hub_test_server.h"

namespace fs = std::filesystem;

namespace {

std::string output_of(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  return out;
}

class PinnedCertificateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (output_of("command -v openssl").empty()) GTEST_SKIP() << "openssl is missing";
    dir_ = fs::path(KETTAVO_TEST_OUTPUT_DIR) / "hub-tls";
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const std::string key = (dir_ / "key.pem").string(), cert = (dir_ / "cert.pem").string();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 "
                           "-nodes -days 2 -subj /CN=kettavo-hub -keyout " +
                           key + " -out " + cert + " 2>/dev/null")
                              .c_str()),
              0);
    const std::string digest = output_of("openssl x509 -in " + cert +
                                         " -pubkey -noout | openssl pkey -pubin -outform der | "
                                         "openssl dgst -sha256 -hex");
    fingerprint_ = digest.substr(digest.rfind(' ') + 1, 64);
    ASSERT_EQ(fingerprint_.size(), 64u);
    port_ = free_loopback_port();
    pid_ = fork();
    if (pid_ == 0) {
      const std::string accept = "127.0.0.1:" + std::to_string(port_);
      execlp("openssl", "openssl", "s_server", "-accept", accept.c_str(), "-cert", cert.c_str(),
             "-key", key.c_str(), "-www", "-quiet", static_cast<char*>(nullptr));
      _exit(127);
    }
    // Bounded wait until it answers over TLS with the right key.
    for (int i = 0; i < 100 && send(fingerprint_).failure != HttpFailure::none; ++i) usleep(100000);
  }
  void TearDown() override {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }

  HttpResponse send(const std::string& fingerprint) {
    return make_http_client({"device-01", "secret", fingerprint, 3, 10})
        ->send("GET", "https://127.0.0.1:" + std::to_string(port_) + "/");
  }

  fs::path dir_;
  std::string fingerprint_;
  int port_ = 0;
  int pid_ = -1;
};

TEST_F(PinnedCertificateTest, TheRightKeyIsTrustedAndNoOtherIs) {
  const HttpResponse pinned = send(fingerprint_);
  EXPECT_EQ(pinned.failure, HttpFailure::none) << pinned.error;
  EXPECT_EQ(pinned.status, 200);
  EXPECT_EQ(send(pinned_key_form(fingerprint_)).failure, HttpFailure::none);

  std::string other = fingerprint_;
  other[0] = other[0] == '0' ? '1' : '0';
  for (const std::string& refused : {std::string(), other, std::string("not a fingerprint")}) {
    SCOPED_TRACE(refused);
    const HttpResponse r = send(refused);
    EXPECT_EQ(r.failure, HttpFailure::certificate) << r.error;
    EXPECT_EQ(r.error.find("secret"), std::string::npos);
  }

  // The check says so in its own terms.
  HubSyncSetup setup;
  setup.settings = {
      "https://127.0.0.1:" + std::to_string(port_), "kettavo", "device-01", "secret", other, ""};
  const auto http = make_http_client({"device-01", "secret", other, 3, 10});
  HubSync sync(setup, *http, [](const std::function<void(SessionStore&)>&) {});
  EXPECT_EQ(sync.check().problem, HubProblem::certificate);
}

}  // namespace
