// A student's session on a recorder: the student's nerve, the class's block (journaled, so that
// a replay follows it), and the class record every recording of the session carries. The one
// way a session starts, in the desktop's window and scripts and in a browser alike. Plain C++ on
// recorder/.
#pragma once

#include <string_view>

#include "ClassFileCodec.h"
#include "Recorder.h"

namespace tavrel::student {

// Makes `recorder` the student's session without making a fresh experiment (a replay does that
// itself; a new session calls InitialiseExperiment after it). False, with nothing changed, when
// the ID (blanks around it are not part of it) is not a valid student ID.
bool ApplyStudentSession(TRecorder& recorder, const TClassInfo& info, std::string_view studentId);

} // namespace tavrel::student
