#pragma once
// Every bound on a wait at the port, and on the bytes a port keeps, in one
// place, each with its reason. When a bound runs out the operation reports `timed_out` and the run
// goes on to report it: nothing the radio or the system does can hold a run for longer than these
// add up to.

#include <cstddef>

namespace zorvik::serial {

// How long a run waits for another run (or another program) to let go of
// the port; then the port is reported busy and nothing is sent. A run holds
// it while it sets the line up and while its command goes out and is
// confirmed, a few seconds at the most, so ten seconds means the holder is
// stuck (or is a run that cannot let go while its operator is asked: a
// connection to another machine, a port on Windows). On a POSIX host a run
// waits asleep in the system's lock call, woken as soon as the holder lets
// go, and by a timer when the bound is out (posix_device_lock.h).
inline constexpr int lock_wait_ms = 10000;
// Where there is nothing to sleep on, the port is tried again this often,
// within lock_wait_ms: a device that refuses the open (EBUSY) because a
// program that takes no lock file holds it exclusively, or a run that
// named it by another name (/dev/tty); a POSIX host with no timers; the
// COM ports of Windows, which have no lock to wait on.
inline constexpr int lock_retry_ms = 20;

// A whole command must have left the host within the line's own time for
// it (each character's start, data, parity and stop bits at the line's
// speed) plus this margin: about 2 s for any text at 4800 baud, far more
// than a working line needs. A command that cannot go in time is cut where
// it stands, so the radio never gets the rest of it late and garbled.
inline constexpr int send_margin_ms = 2000;

// How long closing the port waits for the queued output to leave the host
// before it is discarded, so that closing never waits the system's own 30 s.
inline constexpr int drain_bound_ms = 2000;

// How long taking a byte that is already waiting may take: the read returns
// at once, so this only guards against a driver that does not.
inline constexpr int take_bound_ms = 100;

// A port on another machine (socket://, rfc2217://).
//
// One attempt at connecting, looking the name up included: far longer than
// a server on the same network takes to answer, short enough that a
// machine that is off fails the run promptly instead of after the system's
// own minutes.
inline constexpr int connect_bound_ms = 2000;

// How often a port that is turned away as busy is tried again, until
// lock_wait_ms: each try is a new connection for the server to refuse, so
// not as often as a local lock is. The first pause is short, each later one
// twice the one before, up to busy_retry_ms: a server hands a device over
// soon after its last client has gone (ser2net 4.3 turns a client of a
// second port on the same device away for some 20 ms after the first
// client's connection has closed), and a port held by a session stays held
// for seconds.
inline constexpr int busy_first_retry_ms = 5;
inline constexpr int busy_retry_ms = 100;

// How long the few bytes of a telnet reply or of the line settings may wait
// to be handed to a connection that is otherwise idle.
inline constexpr int control_bound_ms = 2000;

// Once a text is written to a connection, it is shut for sending and the
// server's close awaited: ser2net reads to the end of what we sent, hands
// it to its device, and closes its end only once the device has taken
// every byte (ser2net 4.3: 0.3 ms after our shutdown on loopback when the
// device has room; with a device that takes nothing, not until it does),
// so its close shows the text is on the radio's line. What the server can
// still hold is at most what was written, so the wait is its line time plus
// this margin, for the network's round trip and a busy machine to let the
// server run; a server that never closes costs a run no more than that.
inline constexpr int remote_close_margin_ms = 250;

// The most a server may send over one connection, while it is set up, while
// the text goes out and while queries wait: far more than a run is sent by
// a radio at any speed a line is set to (a few answers and frames of some
// 40 characters; unasked at 115200 baud, 11 kB a second). Beyond it the
// server is flooding the connection, with what it should not be sending:
// the run fails at once, and a flood is read in pieces and discarded as it
// comes, so a run holds no more than a piece of it.
inline constexpr std::size_t most_received_bytes = 64 * 1024;

// How much is taken from a connection at once.
inline constexpr std::size_t receive_size = 4096;

// The radio's bytes kept for the reader, while a connection is set up and
// after: more than a radio has sent unasked in any run; a flood beyond it
// is counted and dropped.
inline constexpr std::size_t most_kept = 4096;

// How much of what a raw connection said before it was known to be ours is
// kept to judge it by: far more than a line of the server's.
inline constexpr std::size_t most_said = 256;

// How much of one telnet subnegotiation is kept (rfc2217://): more than any
// this client reads; the rest of a longer one is dropped, so that a server
// sending one without end cannot make it grow without end.
inline constexpr std::size_t longest_subnegotiation = 256;

// How long the server has to acknowledge the line settings (rfc2217://);
// it answers each at once, so this is only for a server that never does.
inline constexpr int line_setup_bound_ms = 2000;

// A signal that comes while a run holds the port (run/signal_hold.h) ends
// the run within signal_bound_ms: the text on its way goes out whole first,
// and a wait after it (a confirmation's) ends as soon as it is over, with
// nothing more asked. So no line may be so slow that the longest text a
// command makes, 64 characters (the TS-450 family's memory write with mode
// -32768), in the longest character a frame makes (start bit, 8 data
// bits, parity, 2 stop bits), takes longer than the bound less
// signal_margin_ms, which closing the port and ending the run take: at
// lowest_speed, 171 baud, it takes 4.49 s.
inline constexpr int signal_bound_ms = 5000;
inline constexpr int signal_margin_ms = 500;
inline constexpr long longest_text_characters = 64;
inline constexpr long longest_character_bits = 12;
inline constexpr long lowest_speed = (longest_text_characters * longest_character_bits * 1000 +
                                      signal_bound_ms - signal_margin_ms - 1) /
                                     (signal_bound_ms - signal_margin_ms);
static_assert(lowest_speed == 171);

// Confirming a command (ZORVIK_CONFIRM=1).
//
// How long a radio may take to begin its answer to a query. Hamlib's
// Kenwood drivers give the slowest of them, the TS-950, 600 ms, because it
// "takes over 250ms to respond an IF command" (rigs/kenwood/ts950.c); the
// TS-440's is 500 ms (rigs/kenwood/ts440.c).
inline constexpr int radio_answer_ms = 600;

// The longest answer a query gets: the IF frame, 38 characters with its ";".
inline constexpr int longest_answer_characters = 38;

// Each query ("IF;", "FA;", "FB;", "ID;") waits for its answer the radio's
// answer time plus the time the query and the longest answer take on the
// line at its speed: 686 ms at 4800 baud 8N1, 976 ms at 1200 baud 8N2 (the
// answer alone is 0.35 s there). A query that got no answer in its bound
// is asked this many times in all: once more is enough for a character lost
// on the line.
inline constexpr int query_attempts = 2;

// When the line holds something before the first query (a backlog of any
// size, frames of the radio's own, an answer owed to an earlier run), it is
// thrown away until the line has been quiet for the line time of
// `quiet_characters` plus `adapter_latency_ms`: a USB serial adapter holds
// what it received until its latency timer runs out, 16 ms by default on
// FTDI's adapters (FTDI application note AN232B-04, "Data Throughput,
// Latency and Handshaking"), so a line quiet for less may yet be sending.
// However much comes, that wait ends within one answer bound. Where nothing
// can be pending (nothing came before the first query; every query of the
// run answered) nothing is waited for: the radio answers in order, so what
// was owed before a query comes before its answer.
inline constexpr int quiet_characters = 2;
inline constexpr int adapter_latency_ms = 16;

// A radio that answers "?;" to a query is asked again once the line has
// been quiet for as long, and no sooner than busy_pause_ms after its
// answer (the radio may be busy: an open menu, a command in progress), as
// often as the query's bound allows: some ten times within it, enough for a
// radio busy for a second.
inline constexpr int busy_pause_ms = 100;
//
// The whole confirmation, before the text and after it, keeps one bound:
// at most three queries (the radio's identity and the state before the
// text, for the commands that step from it, and the state after), each
// within query_attempts answer bounds, its pauses after "?;" included, and
// one wait for a quiet line before the first, at most one answer bound. So
// a radio that never answers costs a run at most seven answer bounds,
// 4.8 s at 4800 baud.
inline constexpr int confirm_answer_bounds = 3 * query_attempts + 1;

}  // namespace zorvik::serial
