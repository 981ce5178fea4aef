/*
 * Default handlers: both requests answer 0, so no edit is applied and nothing counts as saved, and
 * every other notification is ignored.
 */
#include "voxbench/WaveNotify.h"

int CWaveNotify::RequireEdit(YKEDITINFO*) { return 0; }
int CWaveNotify::RequireSave() { return 0; }
void CWaveNotify::WordPosition(unsigned long) {}
void CWaveNotify::AudioStart() {}
void CWaveNotify::AudioStop() {}
void CWaveNotify::Visual(YKVISUALINFO*) {}
void CWaveNotify::UpdateStatus(YKVISUALINFO*, int, int) {}
void CWaveNotify::Action(_WEACTIONCODE) {}
