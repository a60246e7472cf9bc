#pragma once

#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

namespace onde {

// A literal's view, its length known when compiling (a plain u"…" is measured at each
// use).
template <size_t N> constexpr QStringView Litteral(const char16_t (&texte)[N]) {
    return QStringView(texte, qsizetype(N - 1));
}

// The program's own locale, French as its users are: orders and upper cases that reach a
// file never follow the system's language.
inline QLocale LocaleDuProgramme() {
    return QLocale(QLocale::French, QLocale::France);
}

// Whole texts equal without regard to letter case, accented letters included.
bool MemeTexteSansCasse(QStringView a, QStringView b);

// Lowers only the ASCII letters A to Z.
QString MinusculesAscii(QStringView texte);

// An integer written as an optional sign, then decimal digits, or hexadecimal digits
// behind "0x" or "$" (and behind a lone "x" when `prefixeX`). Nothing else may stand
// in the text, not even a blank. Empty when the text is not such an integer or its
// digits exceed 64 bits.
struct EntierLu {
    quint64 valeurAbsolue = 0;
    bool negatif = false;
    bool hexadecimal = false;
};
std::optional<EntierLu> LireEntier(QStringView texte, bool prefixeX = false);

} // namespace onde
