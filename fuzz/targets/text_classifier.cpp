// The category of copied text and the language of code.
#include "analysis/code_language.h"
#include "analysis/text_classifier.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    vexlo::fuzz::ensure_environment();
    const QString text = vexlo::fuzz::text_of(data, size);
    (void)vexlo::classify_text(text);
    (void)vexlo::looks_like_code(text);
    (void)vexlo::detect_code_language(text);
    (void)vexlo::looks_like_person_name(text);
    (void)vexlo::looks_like_address_or_details(text);
    return 0;
}
