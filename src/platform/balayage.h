#pragma once

// A few values looked for in a block of text at once: the positions, in a block of 8 UTF-16
// units or of 16 bytes, of the units equal to one of them, as a bit mask. The vector unit
// (SSE2) compares the whole block in one step; without it, a plain loop gives the same
// mask. Inline, so that a scanner's loop is the one it would be with the intrinsics written
// in it.

#include <QtAlgorithms>
#include <QtGlobal>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace onde::balayage {

inline constexpr qsizetype UnitesParBloc = 8;
inline constexpr qsizetype OctetsParBloc = 16;

// Unit k of a block of UTF-16 sets bits 2k and 2k + 1 of its mask: as the vector unit
// gives them, since packing them to one bit a unit would cost a step per block. Byte k of a
// block of bytes sets bit k.

// One bit a unit, the even one: for walking the units found one by one.
inline constexpr quint32 UnBitParUnite = 0x5555u;

// The first unit found in a block of UTF-16; the mask must not be 0.
inline qsizetype PremiereUnite(quint32 masque) {
    return qsizetype(qCountTrailingZeroBits(masque) / 2);
}

// The plain loops: the way without the vector unit, and what it is checked against.
template <typename... Valeurs>
inline quint32 PositionsUtf16Scalaire(const char16_t* d, Valeurs... valeurs) {
    quint32 masque = 0;
    for (int k = 0; k < int(UnitesParBloc); ++k)
        if (((d[k] == char16_t(valeurs)) || ...))
            masque |= 3u << (2 * k);
    return masque;
}

template <typename... Valeurs>
inline quint32 PositionsOctetsScalaire(const unsigned char* o, Valeurs... valeurs) {
    quint32 masque = 0;
    for (int k = 0; k < int(OctetsParBloc); ++k)
        if (((o[k] == quint8(valeurs)) || ...))
            masque |= 1u << k;
    return masque;
}

// Which of the 8 units from `d` are one of the values.
template <typename... Valeurs>
inline quint32 PositionsUtf16(const char16_t* d, char16_t premiere, Valeurs... autres) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d));
    __m128i egaux = _mm_cmpeq_epi16(v, _mm_set1_epi16(qint16(premiere)));
    ((egaux = _mm_or_si128(egaux, _mm_cmpeq_epi16(v, _mm_set1_epi16(qint16(autres))))), ...);
    return quint32(_mm_movemask_epi8(egaux));
#else
    return PositionsUtf16Scalaire(d, premiere, autres...);
#endif
}

// Which of the 16 bytes from `o` are one of the values.
template <typename... Valeurs>
inline quint32 PositionsOctets(const unsigned char* o, char premiere, Valeurs... autres) {
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o));
    __m128i egaux = _mm_cmpeq_epi8(v, _mm_set1_epi8(premiere));
    ((egaux = _mm_or_si128(egaux, _mm_cmpeq_epi8(v, _mm_set1_epi8(char(autres))))), ...);
    return quint32(_mm_movemask_epi8(egaux));
#else
    return PositionsOctetsScalaire(o, premiere, autres...);
#endif
}

} // namespace onde::balayage
