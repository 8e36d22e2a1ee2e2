#pragma once

#include "platform/file_reveal.h"

#include <QStringList>

namespace vexlo {

// Records the files it was asked to show; `result` is what reveal reports.
class FakeFileReveal : public FileReveal {
public:
    bool result = true;
    QStringList revealed;

    bool available() const override { return true; }
    bool reveal(const QString& path) override
    {
        revealed.append(path);
        return result;
    }
};

} // namespace vexlo
