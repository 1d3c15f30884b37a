#pragma once
// Looking up a network port's host, the same on every host: the system's
// resolver may wait far longer than a run can, and cannot be told to stop,
// so it runs on a thread of its own, which is left behind when the bound
// runs out (and ends with the process). Each host says how it names a
// resolver's failure (name_lookup_reason).

#include <memory>
#include <string>

#include "serial/network_address.h"
#include "serial/result.h"

struct addrinfo;

namespace zorvik::serial {

// The addresses a name has, in the resolver's order; they stay as long as
// this does.
class Addresses {
 public:
  struct Lookup;
  explicit Addresses(std::shared_ptr<Lookup> lookup) : lookup_(std::move(lookup)) {}
  const addrinfo* first() const;

 private:
  std::shared_ptr<Lookup> lookup_;
};

// The addresses of `address`'s host, within `bound_ms`; or "cannot resolve
// HOST: " and why. A host that never resolves (never_resolves) is refused
// without asking.
Result<Addresses> look_up_name(const NetworkAddress& address, int bound_ms);

// The host's words for the resolver's `status` (and the errno it left,
// for a system error), and for a name it does not know. Each host's
// network file defines them.
std::string name_lookup_reason(int status, int system_error);
std::string unknown_name_reason();

}  // namespace zorvik::serial
