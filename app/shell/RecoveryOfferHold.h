// RecoveryOfferHold — lets a test that drives the real program decide when the recovery offer due at
// start-up may come, so that it need not race the offer's delay on a busy machine: with the environment
// variable MORVELLA_HOLD_RECOVERY_OFFER naming a file, the offer, once due, waits until that file exists
// (the test writes it when it is ready). Without the variable, as in normal use, the offer comes when due.
// The wait watches the file's folder and takes no time while nothing changes there; while that folder does
// not exist, it watches the nearest folder above it that does (and says so in the log) until it comes.
// Should no folder on the way be watchable, the log says so and the offer comes at once rather than
// never. Main thread only.
//
//   RecoveryOfferHold::whenReleased(window, [window] { window->offerRecovery(); });
#pragma once

#include <functional>

class QObject;

namespace RecoveryOfferHold {

// Runs `step` at once when nothing holds the offer back, else once the named file exists; never once
// `owner` has gone.
void whenReleased(QObject* owner, std::function<void()> step);

// Runs `hook` each time the hold has found the file missing and is about to watch a folder for it (empty:
// none), so that a case can write the file in between.
void setBeforeWatchForTesting(std::function<void()> hook);

}  // namespace RecoveryOfferHold
