#include "local_http_server.h"

#include <ws2tcpip.h>

namespace {

struct WinsockUser {
  WinsockUser() { WSADATA data; WSAStartup(MAKEWORD(2, 2), &data); }
  ~WinsockUser() { WSACleanup(); }
};

// Binds a TCP socket to 127.0.0.1 with a port of the system's choice.
SOCKET BindLoopback(unsigned short& port) {
  static WinsockUser winsock;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return s;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  int size = sizeof address;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  port = ntohs(address.sin_port);
  return s;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
  listener_ = BindLoopback(port_);
  if (listener_ == INVALID_SOCKET) return;
  if (listen(listener_, 8) != 0) {
    closesocket(listener_);
    listener_ = INVALID_SOCKET;
    return;
  }
  thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (listener_ != INVALID_SOCKET) closesocket(listener_);
}

std::string LocalHttpServer::root() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LocalHttpServer::answer(int status, const std::string& body) {
  std::lock_guard<std::mutex> lock(mutex_);
  status_ = status;
  body_ = body;
}

std::vector<std::string> LocalHttpServer::requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::string LocalHttpServer::UnusedRoot() {
  unsigned short port = 0;
  SOCKET s = BindLoopback(port);
  if (s != INVALID_SOCKET) closesocket(s);
  return "http://127.0.0.1:" + std::to_string(port);
}

void LocalHttpServer::serve() {
  // Polls so that the destructor can stop the loop without closing a socket under accept().
  while (!stop_) {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(listener_, &readable);
    timeval wait{0, 50000};
    if (select(0, &readable, nullptr, nullptr, &wait) <= 0) continue;
    SOCKET client = accept(listener_, nullptr, nullptr);
    if (client == INVALID_SOCKET) continue;
    handle(client);
    closesocket(client);
  }
}

void LocalHttpServer::handle(SOCKET client) {
  std::string head;
  char chunk[512];
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16384) {
    int got = recv(client, chunk, sizeof chunk, 0);
    if (got <= 0) break;
    head.append(chunk, static_cast<size_t>(got));
  }
  std::string response;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(head.substr(0, head.find("\r\n\r\n")));
    // Cacheable on purpose: the check must still ask the server every time.
    response = "HTTP/1.1 " + std::to_string(status_) + " " + Reason(status_) +
               "\r\nContent-Type: text/plain\r\nCache-Control: max-age=3600\r\nContent-Length: " +
               std::to_string(body_.size()) + "\r\nConnection: close\r\n\r\n" + body_;
  }
  size_t sent = 0;
  while (sent < response.size()) {
    int n = send(client, response.data() + sent, static_cast<int>(response.size() - sent), 0);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  shutdown(client, SD_SEND);
}
