#include "platform/encodage.h"

#include <QChar>
#include <QSysInfo>

#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace onde {

namespace {

// Reads the code point at `i` and moves `i` past it; a lone surrogate stands for itself.
char32_t PointSuivant(QStringView texte, qsizetype& i) {
    const char16_t c = texte[i].unicode();
    ++i;
    if (QChar::isHighSurrogate(c) && i < texte.size() && QChar::isLowSurrogate(texte[i].unicode()))
        return QChar::surrogateToUcs4(c, texte[i++].unicode());
    return c;
}

// The first character of the full canonical decomposition of `c`, or `c` itself when it
// has none. The caller decides whether the code page holds the result.
template <typename Encodable> char32_t Substitut(char32_t c, Encodable encodable) {
    while (!encodable(c) && QChar::decompositionTag(c) == QChar::Canonical) {
        const QString decomposition = QChar::decomposition(c);
        if (decomposition.isEmpty())
            break;
        qsizetype i = 0;
        c = PointSuivant(decomposition, i);
    }
    return c;
}

// Windows-1252. 0x80 to 0x9F hold typographic signs; the five bytes the code page leaves
// undefined keep the C1 control of the same value so that they survive a round trip.
constexpr std::array<char16_t, 32> Cp1252Haut = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

// The byte of `c` in Windows-1252, or -1 when the code page lacks it.
int Octet1252(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int b = 0; b < 32; ++b)
        if (Cp1252Haut[size_t(b)] == c)
            return 0x80 + b;
    return -1;
}

// Latin letters that no decomposition leads to a letter of Windows-1252, and the one a
// reader takes each for.
char32_t LettreVoisine(char32_t c) {
    switch (c) {
    case U'Ł':
        return U'L';
    case U'ł':
        return U'l';
    case U'Đ':
        return U'D';
    case U'đ':
        return U'd';
    case U'Ħ':
        return U'H';
    case U'ħ':
        return U'h';
    case U'ı':
        return U'i';
    case U'Ŀ':
        return U'L';
    case U'ŀ':
        return U'l';
    case U'Ŧ':
        return U'T';
    case U'ŧ':
        return U't';
    case U'Ɨ':
        return U'I';
    case U'ɨ':
        return U'i';
    case U'Ƶ':
        return U'Z';
    case U'ƶ':
        return U'z';
    default:
        return c;
    }
}

#ifndef Q_OS_WIN

constexpr std::array<char16_t, 256> TableDecodage() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[size_t(b)] = char16_t(b);
    for (int b = 0; b < 32; ++b)
        table[size_t(0x80 + b)] = Cp1252Haut[size_t(b)];
    return table;
}

constexpr std::array<char16_t, 256> Decodage = TableDecodage();

#endif

} // namespace

#ifndef Q_OS_WIN

void DecoderAnsi(QByteArrayView octets, QString& texte) {
    const qsizetype debut = texte.size();
    texte.resize(debut + octets.size());
    char16_t* sortie = reinterpret_cast<char16_t*>(texte.data()) + debut;
    const auto* entree = reinterpret_cast<const unsigned char*>(octets.data());
    const qsizetype n = octets.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Sixteen plain ASCII bytes at a time: each byte is its own character.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entree + i));
        if (_mm_movemask_epi8(v) != 0) {
            for (qsizetype k = i; k < i + 16; ++k)
                sortie[k] = Decodage[entree[k]];
            continue;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sortie + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(sortie + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
    for (; i < n; ++i)
        sortie[i] = Decodage[entree[i]];
}

bool AnsiSurUnOctet() {
    return true;
}

void EncoderAnsi(QStringView texte, QByteArray& sortie) {
    // Every UTF-16 unit, or surrogate pair, gives exactly one byte: room for all of them,
    // then the bytes are written in place.
    const qsizetype debut = sortie.size();
    sortie.resize(debut + texte.size());
    char* fin = EcrireAnsi(texte, sortie.data() + debut);
    sortie.resize(fin - sortie.constData());
}

char* EcrireAnsi(QStringView texte, char* o) {
    const char16_t* d = texte.utf16();
    for (qsizetype i = 0; i < texte.size();) {
        const char16_t u = d[i];
        if (u < 0x80) {
            // the common case first: plain ASCII
            *o++ = char(u);
            ++i;
            continue;
        }
        char32_t c = PointSuivant(texte, i);
        int octet = Octet1252(c);
        if (octet < 0) {
            c = Substitut(c, [](char32_t x) { return Octet1252(x) >= 0; });
            octet = Octet1252(c);
        }
        *o++ = octet < 0 ? '?' : char(octet);
    }
    return o;
}

#else

// The system's ANSI code page, through Win32; the substitution rule stays ours.
void DecoderAnsi(QByteArrayView octets, QString& texte) {
    if (octets.isEmpty())
        return;
    const int n = MultiByteToWideChar(CP_ACP, 0, octets.data(), int(octets.size()), nullptr, 0);
    const qsizetype debut = texte.size();
    texte.resize(debut + n);
    MultiByteToWideChar(CP_ACP, 0, octets.data(), int(octets.size()),
                        reinterpret_cast<wchar_t*>(texte.data()) + debut, n);
}

namespace {

// Encodes `morceau` exactly; false when the code page lacks one of its characters.
bool EncoderExact(QStringView morceau, QByteArray& sortie) {
    const auto* source = reinterpret_cast<const wchar_t*>(morceau.utf16());
    const int n = int(morceau.size());
    // UTF-8 as the system's code page refuses the best-fit flag and the default-character
    // report; it holds every character, and a lone surrogate fails the call instead.
    const bool utf8 = GetACP() == CP_UTF8;
    const DWORD drapeaux = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL defaut = FALSE;
    BOOL* const signale = utf8 ? nullptr : &defaut;
    const int taille =
        WideCharToMultiByte(CP_ACP, drapeaux, source, n, nullptr, 0, nullptr, signale);
    if (defaut || taille <= 0)
        return false;
    const qsizetype debut = sortie.size();
    sortie.resize(debut + taille);
    WideCharToMultiByte(CP_ACP, drapeaux, source, n, sortie.data() + debut, taille, nullptr,
                        signale);
    return true;
}

bool Encodable(char32_t c) {
    QByteArray poubelle;
    const QString s = QString::fromUcs4(&c, 1);
    return EncoderExact(s, poubelle);
}

} // namespace

void EncoderAnsi(QStringView texte, QByteArray& sortie) {
    if (texte.isEmpty() || EncoderExact(texte, sortie))
        return;
    for (qsizetype i = 0; i < texte.size();) {
        const qsizetype debut = i;
        const char32_t c = PointSuivant(texte, i);
        if (EncoderExact(texte.mid(debut, i - debut), sortie))
            continue;
        const char32_t s = Substitut(c, Encodable);
        if (s == c || !EncoderExact(QString::fromUcs4(&s, 1), sortie))
            sortie.append('?');
    }
}

char* EcrireAnsi(QStringView texte, char* o) {
    const QByteArray octets = EncoderAnsi(texte);
    return std::copy(octets.cbegin(), octets.cend(), o);
}

bool AnsiSurUnOctet() {
    CPINFO info;
    return GetCPInfo(CP_ACP, &info) && info.MaxCharSize == 1;
}

#endif

QString DecoderAnsi(QByteArrayView octets) {
    QString texte;
    DecoderAnsi(octets, texte);
    return texte;
}

QByteArray EncoderAnsi(QStringView texte) {
    QByteArray sortie;
    EncoderAnsi(texte, sortie);
    return sortie;
}

char* EcrireUtf8(QStringView texte, char* o) {
    const char16_t* d = texte.utf16();
    const qsizetype n = texte.size();
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight plain ASCII units at a time, packed into eight bytes.
    const __m128i horsAscii = _mm_set1_epi16(qint16(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    while (i + 8 <= n) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(v, horsAscii), zero)) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
        o += 8;
        i += 8;
    }
#endif
    // Four at a time: most fields are short, and end here.
    while (i + 4 <= n) {
        quint64 x;
        std::memcpy(&x, d + i, sizeof x);
        if ((x & 0xFF80FF80FF80FF80ULL) != 0)
            break;
        if constexpr (QSysInfo::ByteOrder == QSysInfo::LittleEndian) {
            o[0] = char(x);
            o[1] = char(x >> 16);
            o[2] = char(x >> 32);
            o[3] = char(x >> 48);
        } else {
            o[0] = char(x >> 48);
            o[1] = char(x >> 32);
            o[2] = char(x >> 16);
            o[3] = char(x);
        }
        o += 4;
        i += 4;
    }
    for (; i < n; ++i) {
        const char16_t u = d[i];
        if (u < 0x80) {
            *o++ = char(u);
        } else if (u < 0x800) {
            *o++ = char(0xC0 | (u >> 6));
            *o++ = char(0x80 | (u & 0x3F));
        } else if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(d[i + 1])) {
            const char32_t c = QChar::surrogateToUcs4(u, d[++i]);
            *o++ = char(0xF0 | (c >> 18));
            *o++ = char(0x80 | ((c >> 12) & 0x3F));
            *o++ = char(0x80 | ((c >> 6) & 0x3F));
            *o++ = char(0x80 | (c & 0x3F));
        } else if (QChar::isSurrogate(u)) {
            *o++ = '?';
        } else {
            *o++ = char(0xE0 | (u >> 12));
            *o++ = char(0x80 | ((u >> 6) & 0x3F));
            *o++ = char(0x80 | (u & 0x3F));
        }
    }
    return o;
}

void EncoderUtf8(QStringView texte, QByteArray& sortie) {
    const qsizetype debut = sortie.size();
    sortie.resize(debut + 3 * texte.size());
    char* fin = EcrireUtf8(texte, sortie.data() + debut);
    sortie.resize(fin - sortie.constData());
}

bool EncoderWindows1252(QStringView texte, QByteArray& sortie) {
    bool exact = true;
    sortie.reserve(sortie.size() + texte.size());
    for (qsizetype i = 0; i < texte.size();) {
        char32_t c = PointSuivant(texte, i);
        int octet = Octet1252(c);
        if (octet < 0) {
            exact = false;
            c = Substitut(c, [](char32_t x) { return Octet1252(x) >= 0; });
            octet = Octet1252(c);
        }
        if (octet < 0)
            octet = Octet1252(LettreVoisine(c));
        sortie.append(octet < 0 ? '?' : char(octet));
    }
    return exact;
}

} // namespace onde
