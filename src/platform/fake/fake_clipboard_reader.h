#pragma once

#include "platform/clipboard_reader.h"

#include <QMimeData>

#include <deque>
#include <memory>

namespace vexlo {

// Hands out prepared clipboard contents, one per read and at once, as the platform's reader would; an
// empty queue reads as nothing on the clipboard.
class FakeClipboardReader : public ClipboardReader {
public:
    explicit FakeClipboardReader(std::deque<std::unique_ptr<QMimeData>>& contents)
        : _contents(contents)
    {
    }
    void read(Done done) override
    {
        std::unique_ptr<QMimeData> next;
        if (!_contents.empty()) {
            next = std::move(_contents.front());
            _contents.pop_front();
        }
        done(std::move(next));
    }

private:
    std::deque<std::unique_ptr<QMimeData>>& _contents;
};

} // namespace vexlo
