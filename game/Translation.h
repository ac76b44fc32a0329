// The game's texts in the user's language, from the "vornexa" message
// catalogues (po/, built into LOCALE/LANGUAGE/LC_MESSAGES/vornexa.mo).
// Tr and TrPlural are the markers po/extract-texts.sh looks for.
#pragma once

#include <initializer_list>
#include <string>

namespace vornexa {

// The text in the user's language; the English text itself when no
// catalogue holds it, so without one the game speaks English byte for byte.
const char* Tr(const char* text);
// The form of the text for count: in English `one` for 1 and `many`
// otherwise, in a catalogue as many forms as its language has.
const char* TrPlural(const char* one, const char* many, long count);

// The translated pattern with its placeholders filled in: "%s" and "%d"
// take the values in turn, "%1$s" or "%2$d" the one they name, so that a
// translation may put them in another order.
std::string Filled(const char* pattern, std::initializer_list<std::string> values);
std::string WithNumber(const char* pattern, long number);

// Takes the user's locale from the environment and reads the catalogues
// from directory from now on.
void UseTranslations(const std::string& directory);
// The catalogues of the program running: beside the executable as the
// install lays them out (bin/../share/locale), which holds in the build
// tree as well; the installed place when nothing is there.
std::string CatalogueDirectory();

}  // namespace vornexa
