// The sandbox gateway (tools/sandbox/server.js) as a child process of a test.
//
// It serves wss:// (a certificate for "localhost" from a throwaway test CA),
// ws:// and a TLS port whose certificate no one trusts, all on 127.0.0.1, and
// is driven by JSON commands (see the COMMANDS table in server.js). The
// process ends when this object goes (its stdin is closed).
//
// Thread rules: one thread drives a SandboxProcess at a time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "base/json.h"

namespace zelan::testing {

class SandboxProcess {
 public:
  // Starts `node tools/sandbox/server.js` and waits for its ready line;
  // nullptr (with a test failure recorded) when it does not come up.
  static std::unique_ptr<SandboxProcess> start();

  SandboxProcess(const SandboxProcess&) = delete;
  SandboxProcess& operator=(const SandboxProcess&) = delete;
  ~SandboxProcess();

  int wss_port() const { return wss_port_; }
  int ws_port() const { return ws_port_; }
  int untrusted_port() const { return untrusted_port_; }
  const std::string& ca_file() const { return ca_file_; }

  // "wss://localhost:{wss_port}{path}", "ws://127.0.0.1:{ws_port}{path}".
  std::string wss_url(std::string_view path = "/") const;
  std::string ws_url(std::string_view path = "/") const;

  // Makes OpenSSL in this process trust the test CA (SSL_CERT_FILE).
  void trust_test_ca() const;

  // Sends one command and returns its answer line ({"ok":false,"error":...}
  // when the sandbox refuses it, has died or does not answer in time).
  Json command(Json cmd, std::chrono::milliseconds timeout = std::chrono::seconds(15));
  // The same, recording a test failure unless the answer is ok.
  Json must(Json cmd, std::chrono::milliseconds timeout = std::chrono::seconds(15));

 private:
  SandboxProcess() = default;
  // The next line from the sandbox's stdout, or "" when none came in time.
  std::string read_line(std::chrono::milliseconds timeout);

  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  std::string pending_;
  int next_id_ = 1;
  int wss_port_ = 0;
  int ws_port_ = 0;
  int untrusted_port_ = 0;
  std::string ca_file_;
};

}  // namespace zelan::testing
