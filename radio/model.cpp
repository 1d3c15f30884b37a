#include "radio/model.h"

namespace zorvik::radio {

// Sources, as "file:line" in Hamlib (github.com/Hamlib/Hamlib): rigs/kenwood/
// files at tag 4.5.4 unless "@8319dc5" (the commit of 2026-08-19) says
// otherwise; simulators/simts*.c exist only at 8319dc5. "#n" is Hamlib
// issue n, which shows real traffic. K = kenwood.c.
//
// Every family answers ID; with its number: K:99-122 (kenwood_id_string_list).
// FA/FB take and give eleven digits of Hz in every family (K@8319dc5:2015,
// 2168-2170).
// FN selects on the IC-10 radios only, FR everywhere else, CB on the TS-990
// (K@8319dc5:1405-1410, 1527); FR turns split off (K@8319dc5:1617,
// simts890.c:569), FT naming another VFO than FR turns it on
// (simts890.c:596; ts570.c@8319dc5:595-661 sends FR then FT).

namespace {

Model make_ts440() {
  Model m;
  m.name = "ts440";
  m.radios = "Kenwood TS-440S (the IC-10 interface)";
  m.id = "ID004;";  // K:102
  m.status = StatusLayout::ts440;
  m.bank = '0';
  m.selection = Selection::fn;
  m.memory_function = true;
  m.split = SplitForm::sp;  // ic10.c@8319dc5:284-289
  m.mode_form = ModeForm::md;
  m.modes = "123456";  // ic10.c@8319dc5:378-407: LSB USB CW FM AM FSK
  m.sf = false;
  m.data_mode = false;
  m.lock = LockForm::one_digit;
  m.tuner = TunerForm::at;
  m.tuner_off_first = '1';
  m.recall = RecallForm::mc;
  m.write = WriteForm::ts440;  // ic10.c@8319dc5:784-789
  m.channels = 100;
  m.voice = VoiceForm::vr;
  m.voice_channels = 0;
  m.offset = OffsetForm::bare;
  m.offset_limit_hz = 1270;  // ts440.c@8319dc5:92-93
  m.clear_needs_rit_or_xit = false;
  m.rit_xit = true;
  m.rit_xit_query = false;
  m.offset_query = false;
  m.dial = true;
  m.dial_steps_by_mode = false;
  m.scan_two_digits = false;
  m.transmit_variants = false;  // #937: no MIC/DATA variants on the IC-10
  m.transmit_variants_ignored = false;
  m.second_transmit_refused = false;
  m.redundant_receive_refused = false;
  m.auto_information_on = '1';
  m.auto_information_query = true;
  m.auto_information_other_frames = false;  // ic10.c@8319dc5:1163-1200: IF frames only
  m.power_query = false;                    // K:770-777: no PS on the TS-440
  m.firmware = "";
  m.lowest_hz = 100'000;
  m.highest_hz = 30'000'000;
  m.six_metres = false;
  m.unknown_word = "TS-440";
  return m;
}

Model make_ts450() {
  Model m;
  m.name = "ts450";
  m.radios = "Kenwood TS-450S, TS-690S, TS-850S, TS-950";
  m.id = "ID010;";                      // K:108, the TS-450S
  m.status = StatusLayout::four_digit;  // K@8319dc5:2203 reads the offset at [17..22]
  m.bank = '0';
  m.selection = Selection::fr_ft;  // K@8319dc5:1405
  m.memory_function = true;        // K@8319dc5:1353-1354
  m.split = SplitForm::fr_ft;      // K@8319dc5:1561-1640; ts450s.c:247
  m.mode_form = ModeForm::md;
  m.modes = "12345679";  // ts450s.c:31 TS450S_ALL_MODES, K:138-148 digits
  m.sf = false;
  m.data_mode = false;
  m.lock = LockForm::one_digit;  // K@8319dc5:4432-4434; ts450s.c@8319dc5:33
  m.tuner = TunerForm::none;     // no AC/AT in ts450s.c
  m.tuner_off_first = '1';
  m.recall = RecallForm::mc;   // K@8319dc5:5794; ts450s.c:259
  m.write = WriteForm::ts450;  // K@8319dc5:6016-6104
  m.channels = 100;            // ts450s.c:172-174
  m.voice = VoiceForm::vr;     // K:5445 (TOK_VOICE)
  m.voice_channels = 0;
  m.offset = OffsetForm::bare;  // K@8319dc5:2312-2327
  m.offset_limit_hz = 9990;     // ts450s.c:162 max_rit 9999, in 10 Hz steps
  m.clear_needs_rit_or_xit = false;
  m.rit_xit = true;
  m.rit_xit_query = true;  // K@8319dc5:4588-4592
  m.offset_query = false;
  m.dial = true;
  m.dial_steps_by_mode = false;
  m.scan_two_digits = false;  // ts450s.c:266
  m.transmit_variants = false;
  m.transmit_variants_ignored = false;
  m.second_transmit_refused = false;
  m.redundant_receive_refused = false;
  m.auto_information_on = '1';
  m.auto_information_query = false;  // K:4789-4794: no AI query on the TS-450S
  m.auto_information_other_frames = true;
  m.power_query = false;
  m.power_silent = true;  // K:770-777; K@8319dc5:1010: PS; times out on the TS-450
  m.firmware = "";
  m.lowest_hz = 500'000;  // ts450s.c:179
  m.highest_hz = 30'000'000;
  m.six_metres = false;
  m.unknown_word = "TS-450S";
  return m;
}

Model make_ts570() {
  Model m;
  m.name = "ts570";
  m.radios = "Kenwood TS-570D, TS-570S, TS-870S";
  m.id = "ID018;";  // K:114, the TS-570S
  m.status = StatusLayout::four_digit;
  m.bank = '0';
  m.selection = Selection::fr_ft;  // ts570.c:1049 kenwood_set_vfo
  m.memory_function = true;
  m.split = SplitForm::fr_ft;  // ts570.c@8319dc5:571-683
  m.mode_form = ModeForm::md;  // ts570.c@8319dc5:68-77, 203
  m.modes = "123456";          // ts570.c:32 TS570_ALL_MODES
  m.sf = false;
  m.data_mode = false;
  m.lock = LockForm::one_digit;   // ts570.c@8319dc5:35
  m.tuner = TunerForm::ac_space;  // ts570.c@8319dc5:266, 314-333
  m.tuner_off_first = ' ';
  m.recall = RecallForm::mc;   // ts570.c@8319dc5:1078
  m.write = WriteForm::ts450;  // ts570.c@8319dc5:726 (lockout always 0)
  m.channels = 100;            // ts570.c:952-954
  m.voice = VoiceForm::none;
  m.voice_channels = 0;
  m.offset = OffsetForm::bare;  // ts570.c@8319dc5:830, 890
  m.offset_limit_hz = 9990;     // ts570.c:939
  m.clear_needs_rit_or_xit = false;
  m.rit_xit = true;
  m.rit_xit_query = true;
  m.offset_query = false;
  m.dial = true;
  m.dial_steps_by_mode = false;
  m.scan_two_digits = false;   // ts570.c@8319dc5:1086
  m.transmit_variants = true;  // K@8319dc5:5174-5186
  m.transmit_variants_ignored = false;
  m.second_transmit_refused = false;
  m.redundant_receive_refused = false;
  m.auto_information_on = '1';
  m.auto_information_query = true;
  m.auto_information_other_frames = true;
  m.power_query = true;
  m.filter_readings = true;  // ts570.c:50-147 reads FW; or SL; with every MD;
  m.firmware = "";
  m.lowest_hz = 500'000;  // ts570.c:958
  m.highest_hz = 60'000'000;
  m.six_metres = true;  // ts570.c:980
  m.unknown_word = "TS-570";
  return m;
}

Model make_ts2000() {
  Model m;
  m.name = "ts2000";
  m.radios = "Kenwood TS-2000";
  m.id = "ID019;";                      // K:115
  m.status = StatusLayout::four_digit;  // #342: IF000501300000000-1611010 00020000000;
  m.bank = ' ';                         // #342: a blank at [25]
  m.selection = Selection::fr_ft;
  m.memory_function = true;
  m.split = SplitForm::fr_ft;  // ts2000.c:301-302; ts2000.txt@8319dc5:83-104
  m.mode_form = ModeForm::md;  // ts2000.c:297-298
  m.modes = "123456";          // ts2000.c:30 TS2000_ALL_MODES
  m.sf = false;
  m.data_mode = false;
  m.lock = LockForm::two_digits;  // ts2000.c@8319dc5:339-342, 375-380
  m.tuner = TunerForm::ac;        // K@8319dc5:4448-4450, 5738-5739
  m.tuner_off_first = '1';
  m.recall = RecallForm::mc;    // ts2000.c@8319dc5:1927
  m.write = WriteForm::ts2000;  // ts2000.c@8319dc5:1631-1646
  m.channels = 300;             // ts2000.c@8319dc5:1754
  m.voice = VoiceForm::pb;      // K@8319dc5:945-948; ts2000.c@8319dc5:1756
  m.voice_channels = 3;
  m.offset = OffsetForm::five_digits;  // K@8319dc5:1026-1036; #677; ts2000.txt@8319dc5:162-163
  m.offset_limit_hz = 19999;           // ts2000.c@8319dc5:947
  m.clear_needs_rit_or_xit = true;     // K@8319dc5:2251; #677
  m.rit_xit = true;
  m.rit_xit_query = true;
  m.offset_query = false;
  m.dial = true;
  m.dial_steps_by_mode = false;
  m.scan_two_digits = false;
  m.transmit_variants = false;
  m.transmit_variants_ignored = true;  // #2093: TX0;/TX1; did nothing on two TS-2000s
  m.second_transmit_refused = true;    // ts2000.txt@8319dc5:19-24
  m.redundant_receive_refused = false;
  m.auto_information_on = '1';  // K:4769 sends AI1 (ts2000.txt also lists ai2)
  m.auto_information_query = true;
  m.auto_information_other_frames = true;
  m.power_query = true;
  m.satellite_query = true;  // kenwood.c:1193-1215 asks SA; before FR on the TS-2000
  m.firmware = "";
  m.lowest_hz = 300'000;  // ts2000.c:181
  m.highest_hz = 60'000'000;
  m.six_metres = true;
  m.unknown_word = "TS-2000";
  return m;
}

Model make_ts480() {
  Model m;
  m.name = "ts480";
  m.radios = "Kenwood TS-480SAT, TS-480HX";
  m.id = "ID020;";  // K:116 (PT-8000A, SDRuno and Malachite answer 020 too)
  m.status = StatusLayout::four_digit;
  m.bank = '0';
  m.selection = Selection::fr_ft;
  m.memory_function = false;   // ts480.c@8319dc5:43: TS480_VFO is A and B only
  m.split = SplitForm::fr_ft;  // ts480.c:1421-1422
  m.mode_form = ModeForm::md;  // ts480.c:1417-1418
  m.modes = "12345679";        // ts480.c:35 TS480_ALL_MODES
  m.sf = false;
  m.data_mode = false;
  m.lock = LockForm::two_digits;  // ts480.c@8319dc5:259-262, 295-300
  m.tuner = TunerForm::ac;        // ts480.c@8319dc5:60, 62
  m.tuner_off_first = '1';
  m.recall = RecallForm::none;  // no set_mem in ts480.c's caps (1388-1450)
  m.write = WriteForm::none;
  m.channels = 100;
  m.voice = VoiceForm::pb;  // ts480.c@8319dc5:1353, 1526-1527
  m.voice_channels = 3;
  m.offset = OffsetForm::five_digits;  // ts480.c@8319dc5:823
  m.offset_limit_hz = 9999;            // ts480.c@8319dc5:767
  m.clear_needs_rit_or_xit = true;     // ts480.c@8319dc5:772; #677
  m.rit_xit = true;
  m.rit_xit_query = true;
  m.offset_query = false;
  m.dial = true;
  m.dial_steps_by_mode = false;
  m.scan_two_digits = false;
  m.transmit_variants = true;  // ts480.c@8319dc5:1330 (mic/data)
  m.transmit_variants_ignored = false;
  m.second_transmit_refused = false;
  m.redundant_receive_refused = true;  // #338: RX; while receiving answers ?;
  m.auto_information_on = '1';
  m.auto_information_query = true;
  m.auto_information_other_frames = true;
  m.power_query = true;
  m.firmware = "";
  m.lowest_hz = 100'000;  // ts480.c:1291
  m.highest_hz = 59'999'999;
  m.six_metres = true;
  m.unknown_word = "TS-480";
  return m;
}

Model make_ts590() {
  Model m;
  m.name = "ts590";
  m.radios = "Kenwood TS-590S, TS-590SG";
  m.id = "ID021;";  // K:119, the TS-590S (the TS-590SG answers ID023;, K:121)
  m.status = StatusLayout::four_digit;
  m.bank = '0';
  m.selection = Selection::fr_ft;
  m.memory_function = true;       // ts590.c@8319dc5:41: TS590_VFO includes memory
  m.split = SplitForm::fr_ft;     // ts590.c:223-224
  m.mode_form = ModeForm::md;     // ts590.c:219-220; K:2586-2680 (MD; then DA;)
  m.modes = "12345679";           // ts590.c:36 TS590_ALL_MODES
  m.sf = true;                    // ts590.c@8319dc5:243-252, 336-350
  m.data_mode = true;             // K:2686-2690 asks DA; after MD; on the TS-590
  m.lock = LockForm::two_digits;  // ts590.c@8319dc5:475-477, 515-520
  m.tuner = TunerForm::ac;        // ts590.c@8319dc5:480-482, 526-531
  m.tuner_off_first = '0';        // ts590.c@8319dc5:480: off is AC000;
  m.recall = RecallForm::mc;      // ts590.c@8319dc5:1925
  m.write = WriteForm::none;
  m.channels = 100;
  m.voice = VoiceForm::pb;  // ts590.c@8319dc5:1751, 1923-1924; #1385
  m.voice_channels = 4;
  m.offset = OffsetForm::five_digits;  // ts590.c@8319dc5:1144
  m.offset_limit_hz = 9999;            // ts590.c@8319dc5:1088
  m.clear_needs_rit_or_xit = true;     // ts590.c@8319dc5:1093
  m.rit_xit = true;
  m.rit_xit_query = true;
  m.offset_query = false;
  m.dial = true;
  m.dial_steps_by_mode = false;
  m.scan_two_digits = false;   // ts590.c@8319dc5:1902
  m.transmit_variants = true;  // ts590.c@8319dc5:1723
  m.transmit_variants_ignored = false;
  m.second_transmit_refused = false;
  m.redundant_receive_refused = false;
  m.auto_information_on = '1';      // ts590.c@8319dc5:1918
  m.auto_information_query = true;  // #230: AI; answered AI0;
  m.auto_information_other_frames = true;
  m.power_query = true;
  m.firmware = "FV1.07;";  // K:886-915 reads FV; on the TS-590S, "n.n e.g. 1.07"
  m.lowest_hz = 30'000;    // ts590.c:127
  m.highest_hz = 59'999'999;
  m.six_metres = true;
  m.unknown_word = "TS-590";
  return m;
}

Model make_ts890() {
  Model m;
  m.name = "ts890";
  m.radios = "Kenwood TS-890S";
  m.id = "ID024;";                 // K:122; simts890.c:394-400
  m.status = StatusLayout::ts890;  // simts890.c:224-238
  m.bank = '0';
  m.selection = Selection::fr_ft;
  m.memory_function = false;       // ts890s.c@8319dc5:31; simts890.c:555-561 has no memory
  m.split = SplitForm::sp_set_up;  // simts890.c:542-600, 734-797
  m.mode_form = ModeForm::md;      // ts890s.c:559-560 (4.5.4 sets and reads MD); #1380
  m.modes =
      "12345679ABCDEF";  // ts890s.c:32; K:138-154 (8 unused; hex above 9: K@8319dc5:2552-2559)
  m.sf = true;           // simts890.c:240-243, 476-515
  m.data_mode = false;
  m.lock = LockForm::none;  // ts890s.c:42: no LOCK in TS890_FUNC_ALL
  m.tuner = TunerForm::ac;  // ts890s.c:42 (TUNER), 44 (TUNE)
  m.tuner_off_first = '1';
  m.recall = RecallForm::none;  // ts890s.c@8319dc5:567-571: no memory channels
  m.write = WriteForm::none;
  m.channels = 100;
  m.voice = VoiceForm::pb_list;  // K@8319dc5:926-934; #1385
  m.voice_channels = 6;
  m.offset = OffsetForm::five_digits;  // K@8319dc5:2334-2352; simts890.c:1107-1125
  m.offset_limit_hz = 9999;            // K@8319dc5:2341
  m.clear_needs_rit_or_xit = true;     // K@8319dc5:2251
  m.rit_xit = true;
  m.rit_xit_query = true;  // simts890.c:1137-1141
  m.offset_query = true;   // K@8319dc5:2216-2231; simts890.c:1127-1131
  m.dial = true;
  m.dial_steps_by_mode = true;  // simts890.c:186-194, 651-669
  m.scan_two_digits = false;    // ts890s.c@8319dc5:694
  m.transmit_variants = true;   // simts890.c:716-733
  m.transmit_tune = true;       // simts890.c:730-731: TX2 is "tune"
  m.transmit_variants_ignored = false;
  m.second_transmit_refused = false;
  m.redundant_receive_refused = false;
  m.auto_information_on = '1';
  m.auto_information_query = true;  // simts890.c:489-492
  m.auto_information_other_frames = true;
  m.power_query = true;    // simts890.c:495-498
  m.firmware = "FV1.05;";  // simts890.c:365-370
  m.lowest_hz = 100'000;   // ts890s.c:463
  m.highest_hz = 59'999'999;
  m.six_metres = true;
  m.unknown_word = "TS-890S";
  return m;
}

Model make_ts990() {
  Model m;
  m.name = "ts990";
  m.radios = "Kenwood TS-990S";
  m.id = "ID022;";                      // K:120
  m.status = StatusLayout::four_digit;  // simts990.c:103; IF is undocumented (#899, #1380)
  m.bank = '0';
  m.selection = Selection::cb;  // K:1352-1370; K@8319dc5:1502-1528; ts990s.c:327-328
  m.memory_function = false;    // memory by MN only (K@8319dc5:5770-5785)
  m.split = SplitForm::tb;      // K:1386-1397, 1606-1628 (TB; and "Rx MAIN/Tx SUB")
  m.mode_form =
      ModeForm::om;  // K:2372, 2614-2637; K@8319dc5:2592-2625; #1291; MD undocumented (#899)
  m.modes = "12345679CDEGHIKLM";  // ts990s.c:80-104 (A, B, F, J, N and 8 unused)
  m.sf = false;
  m.data_mode = false;
  m.lock = LockForm::none;        // ts990s.c@8319dc5:40, 156-157 (its function list)
  m.tuner = TunerForm::ac_start;  // ts990s.c@8319dc5:40, 44
  m.tuner_off_first = '1';
  m.recall = RecallForm::mn;  // K@8319dc5:5770-5785
  m.write = WriteForm::none;
  m.channels = 300;              // ts990s.c@8319dc5:191
  m.voice = VoiceForm::pb_list;  // K@8319dc5:926-934; ts990s.c@8319dc5:192, 371
  m.voice_channels = 6;
  m.offset = OffsetForm::five_digits;  // ts990s.c@8319dc5:346
  m.offset_limit_hz = 9999;            // K@8319dc5:2341 (ts990s.c:159 gives 9990)
  m.clear_needs_rit_or_xit = true;
  m.rit_xit = false;  // ts990s.c@8319dc5:40, 156-157: no RIT/XIT switch
  m.rit_xit_query = false;
  m.offset_query = true;  // ts990s.c@8319dc5:347
  m.dial = false;         // ts990s.c@8319dc5:44: no UP/DN
  m.dial_steps_by_mode = false;
  m.scan_two_digits = true;    // K@8319dc5:2375-2378
  m.transmit_variants = true;  // ts990s.c@8319dc5:360
  m.transmit_variants_ignored = false;
  m.second_transmit_refused = false;
  m.redundant_receive_refused = false;
  m.auto_information_on = '2';  // K:4759-4760
  m.auto_information_query = true;
  m.auto_information_other_frames = true;
  m.power_query = true;   // simts990.c:253-257
  m.firmware = "FV1.2;";  // simts990.c:137-142
  m.lowest_hz = 300'000;  // ts990s.c:174
  m.highest_hz = 60'000'000;
  m.six_metres = true;
  m.unknown_word = "TS-990S";
  return m;
}

}  // namespace

const std::vector<const Model*>& all_models() {
  static const Model models[] = {make_ts440(), make_ts450(), make_ts570(), make_ts2000(),
                                 make_ts480(), make_ts590(), make_ts890(), make_ts990()};
  static const std::vector<const Model*> list = [] {
    std::vector<const Model*> all;
    for (const Model& model : models) all.push_back(&model);
    return all;
  }();
  return list;
}

const Model& default_model() { return *all_models().front(); }

const Model* find_model(std::string_view name) {
  for (const Model* model : all_models()) {
    if (model->name == name) return model;
  }
  return nullptr;
}

}  // namespace zorvik::radio
