/*
 * Checks the game's texts against the compiled message catalogues: status lines, menu labels,
 * help, credits and key lists, and the filling of placeholders. The fixture sets up the catalogues
 * once, a case picks a language with Speak, and the text functions then answer in that language
 * when called. The language belongs to the whole process, so a text wanted for comparison has to
 * be fetched before the switch.
 */
#include "GameMenus.h"
#include "GameTexts.h"
#include "Translation.h"

#include <gtest/gtest.h>
#include <libintl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace vornexa {
namespace {

// The catalogues the build compiled, read as the game reads them, in the
// language each case names through LANGUAGE.
class TranslationTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("LC_ALL", "C.UTF-8", 1);
        UseTranslations(VORNEXA_BUILD_LOCALE_DIR);
    }
    // Runs even when a case stops at a failed ASSERT, so German or French does not leak into the
    // next case.
    void TearDown() override { Speak(""); }
    // gettext reads LANGUAGE afresh once the catalogues' cache is dropped,
    // which setting the domain again does.
    static void Speak(const char* language) {
        setenv("LANGUAGE", language, 1);
        // The inner call with null only returns the current domain's name; the outer one sets that
        // same name again, for its side effect alone.
        textdomain(textdomain(nullptr));
    }
};

// Every label of the menu bar with its path, top-level titles first.
std::vector<std::string> Labels(const std::vector<Menu>& menus) {
    std::vector<std::string> labels;
    // A lambda cannot name itself, so it is handed itself as `self`. The return type has to be
    // written out, because the recursive call needs it before it could be deduced.
    auto add = [&labels](const std::vector<MenuItem>& items, auto& self) -> void {
        for (const MenuItem& item : items) {
            if (item.separator) continue;
            labels.push_back(item.label);
            self(item.children, self);
        }
    };
    // With the titles first, a bar of two menus has them at 0 and 1 and its entries from 2 on,
    // whatever the menus hold.
    for (const Menu& menu : menus) labels.push_back(menu.title);
    for (const Menu& menu : menus) add(menu.items, add);
    return labels;
}

// False for labels such as "31-_40", which read the same in any language. The unsigned char
// matters: isalpha is undefined for negative values, which the bytes of a UTF-8 letter can be.
bool HasLetters(const std::string& label) {
    return std::any_of(label.begin(), label.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

TEST_F(TranslationTest, WithoutATranslationTheTextsStayEnglish) {
    for (const char* language : {"", "C", "sv"}) {
        Speak(language);
        // A hint count of zero drops that part of the line, while zero moves are still shown, in
        // the plural.
        EXPECT_EQ(PlayingStatus(13, 1, 0), "Level 13 \u00b7 1 move") << language;
        EXPECT_EQ(PlayingStatus(13, 0, 2), "Level 13 \u00b7 0 moves \u00b7 2 hints") << language;
        EXPECT_EQ(SolvedStatus(58, 1, 14), "Solved in 58 moves \u00b7 1 hint \u00b7 click or press Enter for level 14")
            << language;
        EXPECT_EQ(GameMenus(true, true)[0].title, "_Game") << language;
    }
}

TEST_F(TranslationTest, StatusLinesTakeEachLanguagesPluralForms) {
    struct Case {
        const char* language;
        // A function and not a finished string: the table is built before Speak, so a string would
        // be fixed in the language in force at that time.
        std::function<std::string()> text;
        const char* expected;
    };
    // The last argument of SolvedStatus is the level that comes next. When it is 1 the line also
    // says that all 50 pictures are done; 14 or 2 adds nothing.
    const Case cases[] = {
        {"de", [] { return PlayingStatus(3, 1, 0); }, "Level 3 \u00b7 1 Zug"},
        {"de", [] { return PlayingStatus(3, 0, 2); }, "Level 3 \u00b7 0 Z\u00fcge \u00b7 2 Tipps"},
        {"de", [] { return SolvedStatus(58, 1, 14); },
         "Gel\u00f6st mit 58 Z\u00fcgen \u00b7 1 Tipp \u00b7 Klick oder Eingabetaste: Level 14"},
        {"de", [] { return SolvedStatus(1, 0, 1); },
         "Gel\u00f6st mit 1 Zug \u00b7 alle 50 Bilder geschafft \u00b7 Klick oder Eingabetaste: Level 1"},
        // French counts zero and one alike.
        {"fr", [] { return PlayingStatus(3, 0, 0); }, "Niveau 3 \u00b7 0 coup"},
        {"fr", [] { return PlayingStatus(3, 2, 1); }, "Niveau 3 \u00b7 2 coups \u00b7 1 indice"},
        {"fr", [] { return SolvedStatus(1, 0, 2); },
         "R\u00e9solu en 1 coup \u00b7 clic ou Entr\u00e9e pour le niveau 2"},
    };
    for (const Case& c : cases) {
        Speak(c.language);
        EXPECT_EQ(c.text(), c.expected) << c.language;
    }
}

TEST(Filled, PutsTheValuesWhereTheTranslationWantsThem) {
    const struct {
        const char* pattern;
        std::string expected;
    } cases[] = {
        {"ignoring %s (%s); it is written anew", "ignoring a.ini (damaged); it is written anew"},
        {"%2$s: %1$s wird \u00fcbergangen", "damaged: a.ini wird \u00fcbergangen"},
        {"Level %d", "Level a.ini"},
        {"no placeholder, 100%", "no placeholder, 100%"},
        {"%s, %s and %s", "a.ini, damaged and %s"},
    };
    // Both values go to every pattern. Numbered placeholders pick by position, so "%2$s: %1$s"
    // starts with "damaged"; %d takes text as well, a spare value is dropped, and a placeholder
    // without a value stays as written.
    for (const auto& c : cases) EXPECT_EQ(Filled(c.pattern, {"a.ini", "damaged"}), c.expected) << c.pattern;
}

// A label left out of the catalogues would stay English in German.
TEST_F(TranslationTest, EveryMenuLabelDialogTextAndKeyIsGermanInGerman) {
    // Fetched before Speak("de"); afterwards both sides would be German and each comparison for a
    // difference would fail.
    const std::vector<std::string> english = Labels(GameMenus(true, true));
    const HelpText englishHelp = HowToPlay();
    const AboutInfo englishAbout = AboutVornexa();
    const std::vector<KeyGroup> englishKeys = KeyboardShortcuts();
    Speak("de");
    const std::vector<std::string> german = Labels(GameMenus(true, true));
    // The loop below indexes both lists by the same i, so unequal sizes have to stop the case
    // here.
    ASSERT_EQ(german.size(), english.size());
    EXPECT_EQ(german[0], "_Spiel");
    EXPECT_EQ(german[1], "_Hilfe");
    for (std::size_t i = 0; i < german.size(); ++i) {
        if (HasLetters(english[i])) {
            EXPECT_NE(german[i], english[i]);
        }
    }

    const HelpText help = HowToPlay();
    EXPECT_EQ(help.title, "Spielanleitung");
    EXPECT_NE(help.heading, englishHelp.heading);
    EXPECT_NE(help.text, englishHelp.text);
    // A single changed character satisfies the check above; looking for an English word also
    // catches a sentence left untranslated.
    EXPECT_EQ(help.text.find("gap"), std::string::npos);
    const std::vector<KeyGroup> keys = KeyboardShortcuts();
    ASSERT_EQ(keys.size(), englishKeys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_NE(keys[i].title, englishKeys[i].title);
        ASSERT_EQ(keys[i].lines.size(), englishKeys[i].lines.size());
        for (std::size_t j = 0; j < keys[i].lines.size(); ++j) {
            EXPECT_NE(keys[i].lines[j].what, englishKeys[i].lines[j].what);
        }
    }
    const AboutInfo about = AboutVornexa();
    EXPECT_EQ(about.name, "Vornexa");
    EXPECT_NE(about.comments, englishAbout.comments);
    ASSERT_EQ(about.credits.size(), englishAbout.credits.size());
    for (std::size_t i = 0; i < about.credits.size(); ++i) {
        // Only the headings have to differ; the names listed under them may be the same in both
        // languages.
        EXPECT_NE(about.credits[i].first, englishAbout.credits[i].first);
    }
}

}  // namespace
}  // namespace vornexa
