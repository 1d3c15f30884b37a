#pragma once
// The radios the virtual radio can be: one entry per family of Kenwood
// radios, telling which texts the family takes for each operation and how
// it answers. Each fact comes from a public source, named beside it in
// model.cpp (Hamlib's Kenwood drivers and simulators, frames captured in
// Hamlib's issues). `ts440`, the TS-440, is the default.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::radio {

// How VFO A, VFO B and memory are chosen.
enum class Selection {
  fn,     // FN0; FN1; FN2;
  fr_ft,  // FRn; chooses the receiving VFO, FTn; the transmitting one
  cb,     // CB0; main, CB1; sub
};

// How split is switched.
enum class SplitForm {
  sp,         // SP0; SP1;
  fr_ft,      // FR and FT naming different VFOs
  sp_set_up,  // FR/FT, and SP1; (start) SP0; (complete) SP2; (cancel)
  tb,         // TB0; TB1;
};

// The layout of the IF answer.
enum class StatusLayout {
  ts440,       // five blanks, offset as sign and 4 digits, 4 blanks at the end
  four_digit,  // step "0000" at [13..16], offset as sign and 5 digits at [17..22]
  ts890,       // five blanks, offset as blank-or-minus and 4 digits, hex mode
};

enum class LockForm {
  none,
  one_digit,   // LK0; LK1;, answer LKn;
  two_digits,  // LKxy;, answer LKxy;
};

enum class TunerForm {
  none,
  at,        // AT1; starts the tuner
  ac_space,  // AC 10; on, AC 00; off, AC; answers "AC" blank b c
  ac,        // ACabc: AC110; on, AC100; off, AC111; starts tuning
  ac_start,  // AC111; only: starts tuning
};

enum class RecallForm {
  mc,  // MC bank-or-blank and 2 digits; MC; answers in the same form
  mn,  // MNpccc; p 0 main / 1 sub, 3 digits
  none,
};

enum class WriteForm {
  ts440,   // MW0 CCFFFFFFFFFFFM0    ;
  ts450,   // MW0 CCFFFFFFFFFFFMLTtt ;
  ts2000,  // MW0CCCFFFFFFFFFFFML... (from 3 digits of channel on)
  none,
};

enum class VoiceForm {
  none,
  vr,       // VR;
  pb,       // PBn; n 1 to `voice_channels`, PB0; stops
  pb_list,  // PB01; shows the list, PB1n5; plays n, PB1n0; stops n
};

enum class OffsetForm {
  bare,         // RU; RD; one 10 Hz step each
  five_digits,  // RUnnnnn; RDnnnnn; as an increment; bare RU; RD; 10 Hz
};

enum class ModeForm {
  md,  // MDn; sets, MD; answers MDn;
  om,  // OM0c; sets (P1 ignored), OM0; answers OM0c; (MD refused)
};

struct Model {
  std::string_view name;    // the --model word
  std::string_view radios;  // for people: the radios it stands for
  std::string_view id;      // what ID; answers, e.g. "ID004;"
  StatusLayout status = StatusLayout::ts440;
  // What follows the TS-440's split digit before the ";": four blanks, or
  // one, as Hamlib's maintainer gives the IC-10 answer (issue 1196).
  std::string_view status_tail = "    ";
  char bank = '0';  // IF[25] when channels fit in two digits
  Selection selection = Selection::fn;
  bool memory_function = true;  // FN2; / FR2; chooses memory
  SplitForm split = SplitForm::sp;
  ModeForm mode_form = ModeForm::md;
  std::string_view modes;  // the mode characters it takes, e.g. "123456"
  bool sf = false;         // SFp + 11 digits + mode; sets, SFp; reads
  bool data_mode = false;  // DA0; DA1; DA;
  LockForm lock = LockForm::one_digit;
  TunerForm tuner = TunerForm::at;
  char tuner_off_first = '1';  // the first digit of the tuner-off text (AC100; vs AC000;)
  RecallForm recall = RecallForm::mc;
  WriteForm write = WriteForm::ts440;
  int channels = 100;
  VoiceForm voice = VoiceForm::vr;
  int voice_channels = 0;
  OffsetForm offset = OffsetForm::bare;
  int offset_limit_hz = 1270;
  bool clear_needs_rit_or_xit = false;     // RC; refused while RIT and XIT are off
  bool rit_xit = true;                     // RT and XT
  bool rit_xit_query = false;              // RT; XT; answer RTn; XTn;
  bool offset_query = false;               // RF; answers RFdnnnn;
  bool dial = true;                        // UP and DN
  bool dial_steps_by_mode = false;         // UP/DN move the mode's step; UPnn; DNnn;
  bool scan_two_digits = false;            // SC00; SC01; instead of SC0; SC1;
  bool transmit_variants = false;          // TX0; (mic) TX1; (data) also key
  bool transmit_tune = false;              // TX2; keys to tune as well
  bool transmit_variants_ignored = false;  // TX0; TX1; are taken and do nothing
  bool second_transmit_refused = false;    // TX; while transmitting: ?;
  bool redundant_receive_refused = false;  // RX; while receiving: ?;
  char auto_information_on = '1';          // AI1; or AI2;
  bool auto_information_query = true;
  bool auto_information_other_frames = false;  // pushes FA/FB/MD frames, not only IF
  bool power_query = true;                     // PS; answers PS1;
  std::string_view firmware;                   // FV; answer, "" = refused
  bool power_silent = false;                   // PS gets no answer at all (nor ?;)
  bool filter_readings = false;                // FW; and SL; answer fixed filter values
  bool satellite_query = false;                // SA; answers SA0; (satellite mode off)
  std::uint64_t lowest_hz = 100'000;
  std::uint64_t highest_hz = 30'000'000;
  bool six_metres = false;        // transmits on 50 to 54 MHz as well
  std::string_view unknown_word;  // "TS-440" in "... is not a TS-440 command"
};

// The model called `name`, or nullptr.
const Model* find_model(std::string_view name);

// The TS-440, the default.
const Model& default_model();

// Every model, in the order the usage lists them.
const std::vector<const Model*>& all_models();

}  // namespace zorvik::radio
