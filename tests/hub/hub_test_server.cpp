// hub_test_server.cpp: pouchdb-server as a child process, and the cutting proxy.
#include "hub_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "http_client_factory.h"
#include "json_value.h"

namespace fs = std::filesystem;

// Runs the server as a child process on a loopback port, and a proxy that can cut one of its
// connections at a chosen byte. start() picks a port, by binding port 0 and reading back the
// system's choice, and launch() forks the script and polls until the server answers; restart()
// launches again on the same port and folder. Users, databases and listings go through admin(), as
// the admin made by the first launch that got an answer. The proxy accepts on one thread and
// copies each connection on another, with the armed cut passed to them under a mutex.
int free_loopback_port() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
  const int port = ntohs(address.sin_port);
  close(s);
  return port;
}

HubTestServer::~HubTestServer() { stop(); }

std::string HubTestServer::start(const fs::path& folder, bool in_memory) {
  folder_ = folder;
  in_memory_ = in_memory;
  port_ = free_loopback_port();
  return launch();
}

std::string HubTestServer::restart() {
  stop();
  return launch();
}

std::string HubTestServer::launch() {
  const std::string script = std::string(KETTAVO_SOURCE_DIR) + "/tests/tools/hub_server.sh";
  const std::string port = std::to_string(port_);
  const std::string folder = folder_.string();
  pid_ = fork();
  if (pid_ == 0) {
    const char* memory = in_memory_ ? "--in-memory" : nullptr;
    // Without --in-memory, memory is null and ends the argument list itself, so the script gets
    // just the port and the folder.
    execl("/bin/bash", "bash", script.c_str(), port.c_str(), folder.c_str(), memory,
          static_cast<char*>(nullptr));
    // Reached when execl fails; _exit() skips the exit handlers the child copied from the parent.
    _exit(127);
  }
  // Ready once it answers; bounded, like every wait here.
  const auto client = make_http_client({});
  // 300 waits of 100 ms make the 30 s, besides the time the requests take.
  for (int i = 0; i < 300; ++i) {
    int status = 0;
    // The child ended before it answered. It is reaped here, so pid_ goes to -1 and stop() leaves
    // it alone.
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      if (WIFEXITED(status) && WEXITSTATUS(status) == 77) return "node is missing";
      return "pouchdb-server did not start (scripts/install-hub-deps.sh installs it)";
    }
    const HttpResponse r = client->send("GET", url() + "/");
    if (r.failure == HttpFailure::none) {
      // The flag outlives a restart: client has no name or password, which is enough until this
      // request makes the first admin.
      if (!admin_made_) {
        // The first admin ends the "admin party": from here on users are checked.
        client->send("PUT", url() + "/_config/admins/" + kHubAdmin,
                     std::string("\"") + kHubAdminPassword + "\"");
        admin_made_ = true;
      }
      return {};
    }
    usleep(100 * 1000);
  }
  stop();
  return "pouchdb-server did not answer within 30 s";
}

void HubTestServer::stop() {
  // Lets stop() be called twice, and keeps -1 from kill(), where it means every process the caller
  // may signal.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Up to 50 * 100 ms = 5 s to end by itself before SIGKILL.
  for (int i = 0; i < 50 && waitpid(pid_, &status, WNOHANG) != pid_; ++i) usleep(100 * 1000);
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
}

HttpResponse HubTestServer::admin(const std::string& method, const std::string& path,
                                  const std::string& body) {
  HttpClientOptions options;
  options.user = kHubAdmin;
  options.password = kHubAdminPassword;
  return make_http_client(options)->send(method, url() + path, body);
}

void HubTestServer::add_user(const std::string& name, const std::string& password) {
  const JsonValue doc = JsonValue::Object{
      {"name", name}, {"password", password}, {"roles", JsonValue::Array{}}, {"type", "user"}};
  admin("PUT", "/_users/org.couchdb.user:" + name, doc.text());
}

void HubTestServer::create_database(const std::string& name) { admin("PUT", "/" + name); }

std::vector<std::string> HubTestServer::ids_of_type(const std::string& database,
                                                    const std::string& type) {
  std::vector<std::string> ids;
  const HttpResponse r = admin("GET", "/" + database + "/_all_docs?include_docs=true");
  const auto all = parse_json(r.body);
  const JsonValue* rows = all ? all->find("rows") : nullptr;
  // A failed request or another kind of body gives an empty list, as does a database with no such
  // documents.
  if (!rows || !rows->as_array()) return ids;
  for (const JsonValue& row : *rows->as_array()) {
    const JsonValue* doc = row.find("doc");
    if (doc && doc->string_member("type") == type) ids.push_back(doc->string_member("_id").value());
  }
  return ids;
}

CuttingProxy::CuttingProxy(int upstream_port) : upstream_port_(upstream_port) {
  listener_ = socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
  port_ = ntohs(address.sin_port);
  listen(listener_, 16);
  thread_ = std::thread([this] { serve(); });
}

CuttingProxy::~CuttingProxy() {
  // serve() sees stop_ within 100 ms; once it is joined pumps_ grows no more and can be joined in
  // turn, and the listener closes after its last user.
  stop_ = true;
  thread_.join();
  for (std::thread& t : pumps_) t.join();
  close(listener_);
}

// Applies to the next connection: pump() reads the cut once, at its start, so those already open
// do not see it.
void CuttingProxy::cut_after(Direction direction, std::int64_t bytes) {
  const std::lock_guard lock(mutex_);
  cut_armed_ = true;
  cut_direction_ = direction;
  cut_bytes_ = bytes;
}

void CuttingProxy::serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    const int client = accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    pumps_.emplace_back([this, client] { pump(client); });
  }
}

void CuttingProxy::pump(int client) {
  const int server = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(upstream_port_));
  if (connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(server);
    close(client);
    return;
  }
  bool armed = false;
  Direction direction = Direction::to_server;
  std::int64_t budget = 0;
  {
    // Read and disarmed under one lock, so just one connection takes it.
    const std::lock_guard lock(mutex_);
    if (cut_armed_) {
      armed = true;
      direction = cut_direction_;
      budget = cut_bytes_;
      cut_armed_ = false;  // once
    }
  }
  char buffer[16384];
  bool open = true;
  while (open && !stop_) {
    pollfd fds[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
    if (poll(fds, 2, 100) <= 0) continue;
    for (int side = 0; side < 2 && open; ++side) {
      if (!(fds[side].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const int from = side == 0 ? client : server;
      const int to = side == 0 ? server : client;
      const Direction here = side == 0 ? Direction::to_server : Direction::to_client;
      ssize_t n = read(from, buffer, sizeof buffer);
      // The end of either side, or an error, closes both.
      if (n <= 0) {
        open = false;
        break;
      }
      if (armed && here == direction) {
        // Budget 1500, reads of 1000 and 800: the first passes and leaves 500, the second is
        // passed on for 500 bytes, then both sockets close.
        if (n >= budget) {
          if (budget > 0) (void)!write(to, buffer, static_cast<size_t>(budget));
          ++cuts_done_;
          open = false;
          break;
        }
        budget -= n;
      }
      // write() may take less than it is given, so the rest is offered again.
      for (ssize_t done = 0; done < n;) {
        const ssize_t w = write(to, buffer + done, static_cast<size_t>(n - done));
        if (w <= 0) {
          open = false;
          break;
        }
        done += w;
      }
    }
  }
  close(server);
  close(client);
}
