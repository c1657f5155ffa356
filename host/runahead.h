// Run-ahead: after the pass's game frame, the picture of one or two frames
// further on, with the same inputs held, while the machine itself stays
// where it was.
//
//   save the state; every hook, trace and the audio off; k frames;
//   keep their picture; load the state; hooks back; the picture shown
//
// So the frames run ahead make no sound, send no sound commands, trigger no
// watch, harness hook or trace line, and are never counted by them.
#pragma once

enum : int { RUNAHEAD_MAX = 2 };

// 1 when the machine's picture now shows the future frame; 0 when nothing
// was done (n <= 0, no memory for the state) or the state did not load back.
int runahead_frames(int n);
