#pragma once
// What a rendered report printed, for tests that look for a text in it.
#include "platform/report/page_model.h"

#include <QString>
#include <QStringList>

namespace zt::test {

// Every text item of every page, one per line, in the order drawn.
inline QString pageText(const report::RenderedReport &r)
{
    QStringList all;
    for (const report::Page &p : r.pages)
        all << p.texts();
    return all.join('\n');
}

} // namespace zt::test
