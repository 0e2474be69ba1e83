// RecoveryOffer — the one offer of the process to recover the untitled project an earlier run auto-saved (the
// recovery marker). The main window makes it at start-up, the application delegate when a document is handed
// over or a project chosen in the start window while an earlier run's marker is set; a second request while
// one is up joins it instead of stacking a second dialog. A marker this run's own auto-save wrote is never
// offered: it names the work on the screen, and once an offer is answered the marker is this run's too.
// Nothing that settles this run's own work (opening or saving a project, a quit that wrote it) drops an
// earlier run's marker that no answer has settled, so the offer comes whichever way the main window was
// reached (a ratio, a project chosen in the start window, a document). No auto-save touches the offered file
// until the answer has been carried out: before the offer shows, the marker of an earlier run keeps it off
// the file; from then on, the offer holds it. OK opens the very file that was offered (as the still untitled
// project); Cancel or the close box drop the marker and leave the file where it is. Whatever waits for the
// answer (a document handed over meanwhile) runs once the answer has been carried out, told how it went.
// While a modal window of the application is up (a file chooser opened a moment before the offer was due),
// the offer waits: drawn over it, it would take no click and no key. Once the last such window has gone it
// comes in front with the keyboard, and whatever waits for the answer waits for it the same way. Main thread
// only.
//
//   RecoveryOffer::present(window->contextView(), 0.5, [](ZQFileRecoveryWindow* offer) { ... });
//   RecoveryOffer::whenSettled([](RecoveryOffer::Outcome outcome) { ... });
#pragma once

#include <QString>

#include <functional>

class QWidget;
class ZQFileRecoveryWindow;

namespace RecoveryOffer {

// How an answered offer ended: the offered project is open, the user declined (the marker is gone), or the
// offered file could not be opened (the error was shown; the marker stays, so the next launch asks again).
// An offer that waited for a modal window and then found no window to show over also ends as Failed.
enum class Outcome { Recovered, Declined, Failed };
using Settled = std::function<void(Outcome)>;
// Told of the offer once it is on the screen.
using Shown = std::function<void(ZQFileRecoveryWindow*)>;

// True while the marker names work an earlier run left behind and no offer about it has been answered.
bool hasEarlierRunsWork();
// Offers the recovery of the marker's file over the window of `view`, 580 x 180 above a white veil, its
// minimise and zoom buttons hidden; after OK the project opens `openDelay` seconds later. `shown` is told
// of the offer as it comes: at once, or once the modal windows up now have gone. True when this offer, or
// one already up or waiting (which `shown` is not told of), will take the answer; false when there is no
// earlier run's work, no window, or an answer is being carried out.
bool present(QWidget* view, double openDelay, Shown shown = {});
// True from the moment an offer is due (shown, or waiting for a modal window) until its answer has been
// carried out.
bool isPending();
// Runs `step` once the pending offer's answer has been carried out; at once (with Declined) when no
// offer is pending. Steps run in the order they were given.
void whenSettled(Settled step);

}  // namespace RecoveryOffer
