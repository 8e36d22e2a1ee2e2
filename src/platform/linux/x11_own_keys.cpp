#include "x11_own_keys.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

namespace vexlo::x11 {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto keep_for = std::chrono::seconds(3);

struct OwnKey {
    unsigned keycode;
    bool down;
    Clock::time_point sent;
};

std::vector<OwnKeyQueue*>& queues()
{
    static std::vector<OwnKeyQueue*> all;
    return all;
}

} // namespace

class OwnKeyQueue {
public:
    std::deque<OwnKey> keys;
};

OwnKeyQueue* open_own_key_queue()
{
    auto* queue = new OwnKeyQueue;
    queues().push_back(queue);
    return queue;
}

void close_own_key_queue(OwnKeyQueue* queue)
{
    auto& all = queues();
    all.erase(std::remove(all.begin(), all.end(), queue), all.end());
    delete queue;
}

void note_own_key(unsigned keycode, bool down)
{
    const Clock::time_point now = Clock::now();
    for (OwnKeyQueue* queue : queues()) {
        while (!queue->keys.empty() && now - queue->keys.front().sent > keep_for)
            queue->keys.pop_front();
        queue->keys.push_back({keycode, down, now});
    }
}

bool take_own_key(OwnKeyQueue* queue, unsigned keycode, bool down)
{
    const Clock::time_point now = Clock::now();
    while (!queue->keys.empty() && now - queue->keys.front().sent > keep_for)
        queue->keys.pop_front();
    for (auto it = queue->keys.begin(); it != queue->keys.end(); ++it) {
        if (it->keycode == keycode && it->down == down) {
            queue->keys.erase(it);
            return true;
        }
    }
    return false;
}

} // namespace vexlo::x11
