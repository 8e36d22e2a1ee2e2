#pragma once

// The keys this program injected itself, so that the raw key observers can tell them from keys other
// programs inject through the same XTest device (internal to src/platform/linux).

namespace vexlo::x11 {

class OwnKeyQueue;

// Every observer keeps a queue of its own; the injector notes each key in all of them just before it
// sends the key. Entries older than a few seconds are dropped unmatched.
OwnKeyQueue* open_own_key_queue();
void close_own_key_queue(OwnKeyQueue* queue);
void note_own_key(unsigned keycode, bool down);
// True (and the entry consumed) when the key matches one this program sent and has not yet been seen.
bool take_own_key(OwnKeyQueue* queue, unsigned keycode, bool down);

} // namespace vexlo::x11
