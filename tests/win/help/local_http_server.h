// A one-file web server on 127.0.0.1 for the update check: answers every request with the
// status and body it was given, and remembers what it was asked.
#pragma once
#include <winsock2.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LocalHttpServer {
public:
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  bool listening() const { return listener_ != INVALID_SOCKET; }
  // "http://127.0.0.1:<port>"
  std::string root() const;
  void answer(int status, const std::string& body);
  // Every request's head (request line and headers), oldest first.
  std::vector<std::string> requests();

  // A port on 127.0.0.1 where nothing listens: connections to it are refused.
  static std::string UnusedRoot();

private:
  void serve();
  void handle(SOCKET client);

  SOCKET listener_ = INVALID_SOCKET;
  unsigned short port_ = 0;
  std::mutex mutex_;
  int status_ = 200;
  std::string body_;
  std::vector<std::string> requests_;
  volatile bool stop_ = false;
  std::thread thread_;
};
