// Lenient answers: folding in each code page that typed answers arrive in, and the accepted
// answers a folded answer may meet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quiz/answer_check.h"

namespace {

using platform::CodePage;

// The same learner's answers as a POSIX terminal hands them over (code page 437), as a Windows
// console in code page 850 or 1252 does, and as a UTF-8 file does; and answers that stay wrong.
TEST(AnswerCheckTest, AccentsAndLetterCaseFoldInEachCodePage) {
    struct Case {
        std::string answer;
        CodePage page;
        std::string capital;
        bool right;
    };
    const Case cases[] = {
        {"lima", CodePage::Cp437, "Lima", true},
        {"  LIMA\t", CodePage::Cp437, "Lima", true},
        {"Asunci\xA2n", CodePage::Cp437, "Asuncion", true},      // ó
        {"MONTEVID\x90O", CodePage::Cp437, "Montevideo", true},  // É
        {"Bras\xA1lia", CodePage::Cp437, "Brasilia", true},      // í
        {"BOGOT\xB5", CodePage::Cp850, "Bogota", true},          // Á
        {"Asunci\xE0n", CodePage::Cp850, "Asuncion", true},      // Ó
        {"Bogot\xE1", CodePage::Cp1252, "Bogota", true},         // á
        {"Qu\xEDto", CodePage::Cp1252, "Quito", true},           // í
        {"BOGOT\xC1", CodePage::Cp1252, "Bogota", true},         // Á
        {"Bogot\xC3\xA1", CodePage::Utf8, "Bogota", true},       // á
        {"ASUNCI\xC3\x93N", CodePage::Utf8, "Asuncion", true},   // Ó
        {"Bogota\xCC\x81", CodePage::Utf8, "Bogota", true},      // a and a combining acute accent
        {"Asunci\xA2n", CodePage::Utf8, "Asuncion", true},       // not UTF-8: read as code page 437
        {"BOGOTA", CodePage::Other, "Bogota", true},
        {"Quitoo", CodePage::Utf8, "Quito", false},
        {"Paramaibo", CodePage::Cp437, "Paramaribo", false},
        {"Lima.", CodePage::Cp437, "Lima", false},
        {"Li ma", CodePage::Utf8, "Lima", false},
        {"", CodePage::Utf8, "Lima", false},
        {"Bogot\xB5", CodePage::Cp437, "Bogota", false},  // ╡ in code page 437
        {"Bogot\xE1", CodePage::Cp437, "Bogota", false},  // ß in code page 437
        {"Bogot\xE1", CodePage::Other, "Bogota", false},
        {"Bras\xD5lia", CodePage::Cp850, "Brasilia", false},     // dotless i
        {"Bras\xC4\xB1lia", CodePage::Utf8, "Brasilia", false},  // dotless i
        {"Osl\xF8", CodePage::Cp1252, "Oslo", false},            // o with a stroke
        {"Osl\xC3\xB8", CodePage::Utf8, "Oslo", false},          // o with a stroke
        {"Lim\xC3", CodePage::Utf8, "Lima", false},              // cut UTF-8, ├ in code page 437
    };
    for (const Case& c : cases) {
        EXPECT_EQ(checkLenient(c.answer, c.capital, {}, c.page).right, c.right)
            << c.answer << " in code page " << static_cast<int>(c.page);
    }
}

// The learner is shown the exact spelling of what a folded answer was taken for, and nothing more
// after an exact answer.
TEST(AnswerCheckTest, AFoldedAnswerNamesTheAcceptedSpelling) {
    const Text capital = "La Paz";
    const std::vector<Text> alternatives{"Sucre"};
    const struct {
        std::string answer;
        bool right;
        const Text* spelling;
    } cases[] = {
        {"La Paz", true, nullptr},  {"la paz", true, &capital},
        {"Sucre", true, nullptr},   {"SUCRE ", true, alternatives.data()},
        {"Potosi", false, nullptr},
    };
    for (const auto& c : cases) {
        const AnswerCheck check = checkLenient(c.answer, capital, alternatives, CodePage::Cp437);
        EXPECT_EQ(check.right, c.right) << c.answer;
        EXPECT_EQ(check.spelling, c.spelling) << c.answer;
    }
}

}  // namespace
