// Highlighted HTML of code in both themes.
#include "analysis/code_highlight.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vexlo::fuzz::ensure_environment();
    const QString text = vexlo::fuzz::text_of(data, size);
    const vexlo::Theme theme = size > 0 && data[0] % 2 ? vexlo::Theme::light : vexlo::Theme::dark;
    (void)vexlo::highlighted_code_html(text, theme);
    return 0;
}
