// The locale number settings read from the user's POSIX locale.
#include "runtime/locale_settings.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Locales compiled into the build tree by the test fixture (LOCPATH).
class UserLocale : public ::testing::Test {
protected:
    void use(const char* name) {
        setenv("LC_ALL", name, 1);
    }
    void TearDown() override { unsetenv("LC_ALL"); }
};

TEST_F(UserLocale, ReadsTheSeparatorsOfTheUsersLocale) {
    ASSERT_NE(std::getenv("LOCPATH"), nullptr) << "the locale fixture did not run";
    const struct {
        const char* locale;
        char decimal;
        char thousands;
    } cases[] = {
        {"de_DE.UTF-8", ',', '.'},
        {"en_US.UTF-8", '.', ','},
        {"de_CH.UTF-8", '.', '\x92'},     // U+2019
        {"fr_FR.UTF-8", ',', ','},        // U+202F has no byte: the default
        {"de_DE.ISO-8859-1", ',', '.'},
        {"C", '.', '\0'},                 // the C locale has no thousands separator
        {"xx_NOWHERE.UTF-8", '.', '\0'},  // unknown: the C locale, as setlocale leaves it
    };
    for (const auto& c : cases) {
        use(c.locale);
        const numtext::separators seps = flinear::load_locale_separators();
        EXPECT_EQ(seps.decimal, c.decimal) << c.locale;
        EXPECT_EQ(seps.thousands, c.thousands) << c.locale;
    }
}

}  // namespace
