/*
 * Waits on a socket within an IoDeadline and turns the outcome into a Status. A deadline already
 * passed or a timed-out wait gives the deadline's text, and a failed wait gives the system's
 * error.
 */
#include "transport/io_deadline.h"

namespace zelan::transport {

Status wait_within(const Socket& socket, WaitFor what, const IoDeadline& deadline) {
  if (deadline.passed()) return Error::message(deadline.timeout_text);
  switch (wait_socket(socket, what, nullptr, deadline.wait_time())) {
    case WaitOutcome::Ready:
    case WaitOutcome::Woken:
      return {};
    case WaitOutcome::TimedOut:
      return Error::message(deadline.timeout_text);
    case WaitOutcome::Failed:
      break;
  }
  return Error::message("IO error: " + last_socket_error_text());
}

}  // namespace zelan::transport
