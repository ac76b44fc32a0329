/*
 * Looks texts up with gettext under one fixed domain and fills in their placeholders.
 * UseTranslations has to run before lookups can find the catalogues in its directory, and
 * CatalogueDirectory works out such a directory.
 */
#include "Translation.h"

#include <libintl.h>

#include <clocale>
#include <filesystem>
#include <system_error>

namespace vornexa {

namespace {

constexpr const char* kDomain = "vornexa";

}  // namespace

const char* Tr(const char* text) { return dgettext(kDomain, text); }

const char* TrPlural(const char* one, const char* many, long count) {
    return dngettext(kDomain, one, many, static_cast<unsigned long>(count));
}

std::string Filled(const char* pattern, std::initializer_list<std::string> values) {
    std::string text;
    std::size_t next = 0;
    for (const char* at = pattern; *at != '\0'; ++at) {
        std::size_t which = next;
        const char* kind = at + 1;
        if (*at == '%' && kind[0] >= '1' && kind[0] <= '9' && kind[1] == '$') {
            // For "%2$s" this picks index 1 and moves kind on to the 's'.
            which = static_cast<std::size_t>(kind[0] - '1');
            kind += 2;
        }
        // A '%' that starts no known placeholder, or one without a value left, is copied as it
        // stands, so "100%" comes out unchanged.
        if (*at == '%' && (*kind == 's' || *kind == 'd') && which < values.size()) {
            text += values.begin()[which];
            // Plain placeholders go on after a numbered one: "%2$s %s" takes the second value,
            // then the third.
            next = which + 1;
            at = kind;
        } else {
            text += *at;
        }
    }
    return text;
}

std::string WithNumber(const char* pattern, long number) { return Filled(pattern, {std::to_string(number)}); }

void UseTranslations(const std::string& directory) {
    // Without this the program stays in the "C" locale, where gettext returns the texts
    // untranslated.
    std::setlocale(LC_ALL, "");
    bindtextdomain(kDomain, directory.c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
}

std::string CatalogueDirectory() {
    std::error_code error;
    // On Linux this link names the running executable. The error_code overload reports failure
    // without throwing, and the built-in directory is then used.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path beside = program.parent_path() / VORNEXA_LOCALE_FROM_PROGRAM;
        if (std::filesystem::is_directory(beside, error)) return beside.lexically_normal().string();
    }
    return VORNEXA_LOCALE_DIR;
}

}  // namespace vornexa
