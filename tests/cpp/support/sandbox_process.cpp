/*
 * Runs the sandbox server as a node child with its stdin and stdout on pipes, then waits for a
 * ready line that carries the ports and the CA file. Commands go out as JSON lines, each tagged
 * with an increasing id. Answers are matched by that id, and any other line is skipped. read_line
 * keeps partial reads in pending_ between calls. The destructor ends the child by closing its
 * stdin, and kills it only if it does not exit soon enough.
 */
#include "support/sandbox_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

namespace zelan::testing {

std::unique_ptr<SandboxProcess> SandboxProcess::start() {
  // A write to a sandbox that has gone must fail, not kill the test.
  ::signal(SIGPIPE, SIG_IGN);
  int in_pipe[2];
  int out_pipe[2];
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return nullptr;
  }
  const std::string script = std::string(ZELAN_SOURCE_DIR) + "/tools/sandbox/server.js";
  pid_t pid = ::fork();
  if (pid < 0) {
    ADD_FAILURE() << "fork: " << std::strerror(errno);
    return nullptr;
  }
  // The child closes all four original ends, so once the parent closes its write end no copy
  // remains open and the server's stdin reaches end of file.
  if (pid == 0) {
    ::dup2(in_pipe[0], STDIN_FILENO);
    ::dup2(out_pipe[1], STDOUT_FILENO);
    ::close(in_pipe[0]);
    ::close(in_pipe[1]);
    ::close(out_pipe[0]);
    ::close(out_pipe[1]);
    ::execlp("node", "node", script.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::fcntl(in_pipe[1], F_SETFD, FD_CLOEXEC);
  ::fcntl(out_pipe[0], F_SETFD, FD_CLOEXEC);

  std::unique_ptr<SandboxProcess> sandbox(new SandboxProcess());
  sandbox->pid_ = pid;
  sandbox->to_child_ = in_pipe[1];
  sandbox->from_child_ = out_pipe[0];
  // Startup gets 30 s, more than a command's default 15 s.
  std::string line = sandbox->read_line(std::chrono::seconds(30));
  Json ready = Json::parse(line, nullptr, false);
  if (ready.is_discarded() || !ready.is_object() || ready.value("event", "") != "ready") {
    ADD_FAILURE() << "the sandbox gateway did not start: " << line;
    return nullptr;
  }
  // Read with at(), so each field must be present in the ready object.
  sandbox->wss_port_ = ready.at("wssPort").get<int>();
  sandbox->ws_port_ = ready.at("wsPort").get<int>();
  sandbox->untrusted_port_ = ready.at("untrustedPort").get<int>();
  sandbox->ca_file_ = ready.at("caFile").get<std::string>();
  return sandbox;
}

// Order matters: stdin is closed first as the stop signal, and stdout is closed last, after the
// child has been reaped.
SandboxProcess::~SandboxProcess() {
  if (to_child_ >= 0) ::close(to_child_);
  if (pid_ > 0) {
    // Closing stdin ends the sandbox; give it a moment, then insist.
    for (int i = 0; i < 100; ++i) {
      // 100 polls of 20 ms give the child about 2 s to exit before SIGKILL; the blocking waitpid
      // after the kill reaps it.
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  if (from_child_ >= 0) ::close(from_child_);
}

std::string SandboxProcess::wss_url(std::string_view path) const {
  return "wss://localhost:" + std::to_string(wss_port_) + std::string(path);
}

std::string SandboxProcess::ws_url(std::string_view path) const {
  return "ws://127.0.0.1:" + std::to_string(ws_port_) + std::string(path);
}

// Overwrites any existing value for the whole process, so it affects TLS contexts created after
// the call.
void SandboxProcess::trust_test_ca() const { ::setenv("SSL_CERT_FILE", ca_file_.c_str(), 1); }

// Returns at the first newline and keeps the rest in pending_ for the next call. It returns "" on
// timeout, end of file or a read error.
std::string SandboxProcess::read_line(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto newline = pending_.find('\n');
    if (newline != std::string::npos) {
      std::string line = pending_.substr(0, newline);
      pending_.erase(0, newline + 1);
      return line;
    }
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return {};
    pollfd fd{from_child_, POLLIN, 0};
    int rc = ::poll(&fd, 1, static_cast<int>(left.count()));
    // An interrupted poll retries with the time recomputed from the fixed deadline.
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return {};
    char buffer[65536];
    ssize_t got = ::read(from_child_, buffer, sizeof buffer);
    if (got <= 0) return {};
    pending_.append(buffer, static_cast<std::size_t>(got));
  }
}

Json SandboxProcess::command(Json cmd, std::chrono::milliseconds timeout) {
  // Ids start at 1. A line with another id, such as a late answer to an earlier timed-out command,
  // is read and dropped.
  const int id = next_id_++;
  cmd["id"] = id;
  std::string line = cmd.dump() + "\n";
  if (::write(to_child_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    return Json{{"ok", false}, {"error", "the sandbox is gone"}};
  }
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // A spent deadline is clamped to zero; read_line still returns a line that is already
    // buffered.
    std::string answer_line = read_line(std::max(left, std::chrono::milliseconds(0)));
    if (answer_line.empty()) return Json{{"ok", false}, {"error", "no answer from the sandbox"}};
    Json answer = Json::parse(answer_line, nullptr, false);
    if (answer.is_object() && answer.contains("id") && answer["id"] == id) return answer;
  }
}

// The command is dumped before it moves into command(), so the failure message shows it without
// the added id.
Json SandboxProcess::must(Json cmd, std::chrono::milliseconds timeout) {
  std::string shown = cmd.dump();
  Json answer = command(std::move(cmd), timeout);
  if (!answer.value("ok", false)) ADD_FAILURE() << "sandbox command " << shown << " failed: " << answer.dump();
  return answer;
}

}  // namespace zelan::testing
