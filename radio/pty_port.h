#pragma once
// The radio's end of the line: a pseudo-terminal whose slave side stands for
// the transceiver's serial port. Clients (ZORVIK, rigctl, a script) open the
// slave by its path; the radio reads and answers on the master.
//
// The slave starts raw at 4800 baud, 8N1, so a client that sets nothing
// works too, and nothing it sends is echoed back. Between clients the radio
// holds the slave open itself, so the master never reports a hang-up while
// it waits; once a client has written, the radio lets go, to hear (as a
// hang-up) when the last client closes. Then it takes hold again and drops
// any answer no client read, as a real port drops what arrives while it is
// closed, so the next client starts clean.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace zorvik::radio {

class PtyPort {
 public:
  // A new pseudo-terminal, or null with `error` saying why.
  static std::unique_ptr<PtyPort> create(std::string& error);
  ~PtyPort();
  PtyPort(const PtyPort&) = delete;
  PtyPort& operator=(const PtyPort&) = delete;

  // The slave's device path, /dev/pts/N.
  const std::string& path() const { return path_; }

  // Non-blocking; poll it for input and hang-ups.
  int master() const { return master_; }

  // Makes a symbolic link at `link` to the slave. A symbolic link already
  // there is replaced when it leads nowhere (left by a radio that was
  // killed) or to anything but a character device; one that leads to a
  // pseudo-terminal (another radio's port) or other character device is
  // left alone and refused. Returns "" or why not, naming `link` and where
  // it leads.
  std::string make_link(const std::string& link);

  // Removes the link, if it still points at this port: one replaced by
  // someone else since is left alone.
  void remove_link();

  // Sends `bytes` towards the clients; what does not fit the line's buffer
  // (no one is reading) is dropped.
  void send(std::string_view bytes);

  // A client has written: it holds the slave now, so the radio lets go.
  void client_wrote();

  // The master reports a hang-up: no client has the slave open. Takes hold
  // again and drops unread answers; returns how many bytes were dropped.
  std::size_t clients_gone();

  // False when taking hold failed (the slave could not be opened); the
  // master then keeps reporting its hang-up, so the caller must not wait on
  // it, and calls `clients_gone` again later.
  bool holding() const { return hold_ >= 0; }

 private:
  PtyPort() = default;
  bool take_hold();

  int master_ = -1;
  int hold_ = -1;  // the radio's own descriptor on the slave
  std::string path_;
  std::string link_;
};

}  // namespace zorvik::radio
