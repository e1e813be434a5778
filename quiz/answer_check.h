// Lenient answers (--lenient): an answer is right when, folded, it is one of the country's
// accepted answers folded. Folding takes letter case and the accents and other diacritics of
// Latin letters away, and the blanks at either end, in the code page the answer was typed in.
#pragma once

#include <span>
#include <string_view>

#include "console/text.h"
#include "platform/platform.h"

// The answer folded: ASCII letters in lower case, accented Latin letters as their base letter in
// lower case, combining diacritics dropped, blanks at either end taken off. Any other byte or
// character is kept, so that it never meets a letter. Text that is not UTF-8 where UTF-8 is
// expected is read as code page 437.
Text foldAnswer(std::string_view answer, platform::CodePage page);

struct AnswerCheck {
    bool right = false;
    // The accepted answer that the typed one met only once folded: shown to the learner, so that
    // the exact spelling is learnt too. None when the typed answer was exact.
    const Text* spelling = nullptr;
};

// The typed answer against the capital and the other accepted answers.
AnswerCheck checkLenient(const Text& answer, const Text& capital, std::span<const Text> alternatives,
                         platform::CodePage page);
