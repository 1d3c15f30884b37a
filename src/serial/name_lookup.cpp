/*
 * Resolves a host name on a detached thread while the caller waits no longer than its bound. Both
 * sides share one Lookup: the thread fills it in under the mutex and signals, and the caller waits
 * for `done` and reads the result under the same mutex. The last owner to let go of the Lookup
 * frees the address list, whether that is the caller's Addresses or a thread that answered too
 * late.
 */
#include "serial/name_lookup.h"

// The resolver's declarations: the same names on both hosts, in different
// headers.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace zorvik::serial {

struct Addresses::Lookup {
  std::mutex mutex;
  std::condition_variable finished;
  bool done = false;
  int status = 0;
  int system_error = 0;  // errno, for a system error
  addrinfo* addresses = nullptr;
  ~Lookup() {
    if (addresses != nullptr) ::freeaddrinfo(addresses);
  }
};

const addrinfo* Addresses::first() const { return lookup_->addresses; }

namespace {

void look_up(const std::shared_ptr<Addresses::Lookup>& lookup, const std::string& host,
             const std::string& service) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* addresses = nullptr;
  const int status = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &addresses);
  // Copied at once, as a later call may change errno.
  const int system_error = errno;
  const std::lock_guard<std::mutex> hold(lookup->mutex);
  lookup->status = status;
  lookup->system_error = system_error;
  lookup->addresses = addresses;
  lookup->done = true;
  lookup->finished.notify_all();
}

}  // namespace

Result<Addresses> look_up_name(const NetworkAddress& address, int bound_ms) {
  const std::string what = "cannot resolve " + address.host + ": ";
  if (never_resolves(address.host)) return Failure{what + unknown_name_reason()};
  auto lookup = std::make_shared<Addresses::Lookup>();
  const std::string service = std::to_string(address.port);
  try {
    // The thread gets its own copies of the arguments, so they outlive this call.
    std::thread(look_up, lookup, address.host, service).detach();
  } catch (const std::system_error&) {
    // This must run before the lock below is taken, since look_up locks the same mutex; the bound
    // does not limit it.
    look_up(lookup, address.host, service);  // no thread to be had: wait here
  }
  std::unique_lock<std::mutex> hold(lookup->mutex);
  // The predicate also covers an answer that came before the wait began.
  const bool done = lookup->finished.wait_for(hold, std::chrono::milliseconds(bound_ms),
                                              [&] { return lookup->done; });
  if (!done) return Failure{what + "no answer in time"};
  if (lookup->status != 0) {
    return Failure{what + name_lookup_reason(lookup->status, lookup->system_error)};
  }
  return Addresses(lookup);
}

}  // namespace zorvik::serial
