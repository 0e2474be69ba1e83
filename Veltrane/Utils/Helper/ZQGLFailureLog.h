// The GPU bridge's failure lines in the edit log (WARN). A compositor asks for a frame 30 times a second,
// and the edit log never rotates, so one message is written at most once a second; the lines left out in
// between are counted in the next one that is written. Any thread.
#pragma once

namespace zqgl {

void logFailure(const char* message);

}  // namespace zqgl
