#pragma once
// Line speeds that have no termios constant (a driver may take 250000 or
// 31250 baud). One implementation per host that offers them.

namespace zorvik::serial {

// Sets both directions of the terminal `fd` to `speed` bits per second and
// reads it back. False (errno set) when the driver refuses it.
bool set_custom_speed(int fd, long speed);

}  // namespace zorvik::serial
