#include "platform/encodage.h"

#include <QChar>

#include <array>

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

#ifndef Q_OS_WIN

// Windows-1252. 0x80 to 0x9F hold typographic signs; the five bytes the code page leaves
// undefined keep the C1 control of the same value so that they survive a round trip.
constexpr std::array<char16_t, 32> Cp1252Haut = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98-9F
};

constexpr std::array<char16_t, 256> TableDecodage() {
    std::array<char16_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[size_t(b)] = char16_t(b);
    for (int b = 0; b < 32; ++b)
        table[size_t(0x80 + b)] = Cp1252Haut[size_t(b)];
    return table;
}

constexpr std::array<char16_t, 256> Decodage = TableDecodage();

// The byte of `c`, or -1 when Windows-1252 lacks it.
int OctetAnsi(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    for (int b = 0; b < 32; ++b)
        if (Cp1252Haut[size_t(b)] == c)
            return 0x80 + b;
    return -1;
}

#endif

} // namespace

#ifndef Q_OS_WIN

QString DecoderAnsi(QByteArrayView octets) {
    QString texte(octets.size(), Qt::Uninitialized);
    char16_t* sortie = reinterpret_cast<char16_t*>(texte.data());
    const auto* entree = reinterpret_cast<const unsigned char*>(octets.data());
    for (qsizetype i = 0; i < octets.size(); ++i)
        sortie[i] = Decodage[entree[i]];
    return texte;
}

void EncoderAnsi(QStringView texte, QByteArray& sortie) {
    // Every UTF-16 unit, or surrogate pair, gives exactly one byte: room for all of them,
    // then the bytes are written in place.
    const qsizetype debut = sortie.size();
    sortie.resize(debut + texte.size());
    char* o = sortie.data() + debut;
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
        int octet = OctetAnsi(c);
        if (octet < 0) {
            c = Substitut(c, [](char32_t x) { return OctetAnsi(x) >= 0; });
            octet = OctetAnsi(c);
        }
        *o++ = octet < 0 ? '?' : char(octet);
    }
    sortie.resize(o - sortie.constData());
}

#else

// The system's ANSI code page, through Win32; the substitution rule stays ours.
QString DecoderAnsi(QByteArrayView octets) {
    if (octets.isEmpty())
        return QString();
    const int n = MultiByteToWideChar(CP_ACP, 0, octets.data(), int(octets.size()), nullptr, 0);
    QString texte(n, Qt::Uninitialized);
    MultiByteToWideChar(CP_ACP, 0, octets.data(), int(octets.size()),
                        reinterpret_cast<wchar_t*>(texte.data()), n);
    return texte;
}

namespace {

// Encodes `morceau` exactly; false when the code page lacks one of its characters.
bool EncoderExact(QStringView morceau, QByteArray& sortie) {
    const auto* source = reinterpret_cast<const wchar_t*>(morceau.utf16());
    const int n = int(morceau.size());
    BOOL defaut = FALSE;
    const int taille =
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, source, n, nullptr, 0, nullptr, &defaut);
    if (defaut || taille <= 0)
        return false;
    const qsizetype debut = sortie.size();
    sortie.resize(debut + taille);
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, source, n, sortie.data() + debut, taille,
                        nullptr, &defaut);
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

#endif

QByteArray EncoderAnsi(QStringView texte) {
    QByteArray sortie;
    EncoderAnsi(texte, sortie);
    return sortie;
}

void EncoderUtf8(QStringView texte, QByteArray& sortie) {
    // Most lines are plain ASCII: copied in place, with no temporary. Any other text goes
    // through Qt's own encoder.
    const qsizetype debut = sortie.size();
    sortie.resize(debut + texte.size());
    char* o = sortie.data() + debut;
    const char16_t* d = texte.utf16();
    for (qsizetype i = 0; i < texte.size(); ++i) {
        if (d[i] >= 0x80) {
            sortie.resize(debut);
            sortie.append(texte.toUtf8());
            return;
        }
        o[i] = char(d[i]);
    }
}

} // namespace onde
