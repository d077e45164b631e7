#pragma once
// Headless frames follow each other as fast as the machine allows, while the server
// answers in real time: left alone, a reply would land in whichever frame happened to be
// running when it came, so anything that took a few milliseconds between two frames (a
// screenshot, a dump, a busy machine) would change what the game did next. Headless
// loops (the script's and --frames' frames, the monkey's) therefore call settleReplies()
// before every frame: every request sent so far has its reply delivered there, and a
// request sent in one frame is answered before the next, as a prompt server would be
// answered in the window. Main thread, between Director frames.

namespace frontend {

// Waits until every HTTP request sent has its reply delivered (their callbacks run here,
// and requests they send are waited for too). Bounded by the requests' own time-outs;
// returns early, leaving the rest undelivered, once a quit signal is pending.
void settleReplies();

}  // namespace frontend
