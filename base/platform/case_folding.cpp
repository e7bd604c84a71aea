#include "base/platform/case_folding.h"

#include <locale.h>
#include <wctype.h>

#include <initializer_list>

namespace kit {
namespace {

locale_t UnicodeCaseLocale()
{
    static const locale_t locale = [] {
        for (const char* name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"}) {
            if (const locale_t found = newlocale(LC_CTYPE_MASK, name, static_cast<locale_t>(nullptr))) {
                return found;
            }
        }
        return static_cast<locale_t>(nullptr);
    }();
    return locale;
}

}  // namespace

char32_t FoldCaseWithSystemTables(char32_t c)
{
    const locale_t locale = UnicodeCaseLocale();
    if (locale == nullptr) {
        return c >= 0xC0 && c <= 0xDE && c != 0xD7 ? c + 0x20 : c;
    }
    return static_cast<char32_t>(towlower_l(towupper_l(static_cast<wint_t>(c), locale), locale));
}

}  // namespace kit
