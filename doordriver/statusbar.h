// The local status bar, and the guard every operation passes, which keeps
// the bar where its line says.
#pragma once

void DrawStatusBar();

// Every output and input operation runs this first and does nothing more
// when StatusCode is not 0 afterwards: 1 before the session opens. Redraws
// the status bar when its line has changed.
void CheckSession();
// CheckSession, answering whether the operation may go on.
bool SessionReady();
