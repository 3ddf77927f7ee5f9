// SIGINT and SIGTERM (Ctrl+C or a kill in a terminal) as the window's close
// message, so that the player ends the way a click on the close button ends
// it: settings and system data written. A second signal, while the first is
// being served, ends the program at once.
#pragma once

// Installs the handlers; the desktop backends poll the request.
void CatchTerminationSignals();
// True once for each signal caught since the last call.
bool TakeTerminationRequest();
// True while a caught signal waits to be taken: a loop of its own (a message
// box) ends on it and leaves it for the main loop.
bool TerminationPending();
// Stands for a caught signal (for the tests).
void RequestTermination();
