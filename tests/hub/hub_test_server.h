// hub_test_server.h: what the facility-server tests stand on: pouchdb-server
// started on this computer's loopback (tests/tools/hub_server.sh) with an
// admin, databases and device users, and a TCP proxy in front of it that
// cuts a connection after so many bytes, as a failing network would.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "http_client.h"

inline constexpr const char* kHubAdmin = "admin";
inline constexpr const char* kHubAdminPassword = "admin-pass";

class HubTestServer {
 public:
  ~HubTestServer();
  // Starts the server with its databases in `folder` (kept over a restart)
  // or in memory; "" or why it could not (node missing: the caller skips).
  std::string start(const std::filesystem::path& folder, bool in_memory);
  void stop();
  // Starts it again on the same port and folder.
  std::string restart();

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // A request as the server's admin.
  HttpResponse admin(const std::string& method, const std::string& path,
                     const std::string& body = {});
  void add_user(const std::string& name, const std::string& password);
  void create_database(const std::string& name);
  // Every document of `type` in the database, by id.
  std::vector<std::string> ids_of_type(const std::string& database, const std::string& type);

 private:
  std::string launch();
  std::filesystem::path folder_;
  bool in_memory_ = true;
  int port_ = 0;
  int pid_ = -1;
  bool admin_made_ = false;
};

// Forwards 127.0.0.1:port() to the server; while a cut is set, the next
// connection that carries that many bytes in the given direction is closed
// there (once), both ways.
class CuttingProxy {
 public:
  explicit CuttingProxy(int upstream_port);
  ~CuttingProxy();
  int port() const { return port_; }
  enum class Direction { to_server, to_client };
  void cut_after(Direction direction, std::int64_t bytes);
  int cuts_done() const { return cuts_done_; }

 private:
  void serve();
  void pump(int client);
  int upstream_port_;
  int port_ = 0;
  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  bool cut_armed_ = false;
  Direction cut_direction_ = Direction::to_server;
  std::int64_t cut_bytes_ = 0;
  std::atomic<int> cuts_done_{0};
  std::thread thread_;
  std::vector<std::thread> pumps_;
};

// A free TCP port on 127.0.0.1 (bound and let go).
int free_loopback_port();
