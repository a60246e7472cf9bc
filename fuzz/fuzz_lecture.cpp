// Text loading and recognition on arbitrary bytes.
#include "extraction/entetes.h"
#include "platform/erreur.h"
#include "platform/lignes.h"

#include <cstddef>
#include <cstdint>

// Any input is accepted, the empty one included. A broken rule ends in __builtin_trap(), which
// stops the process and so marks the input as a finding.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const auto octets = QByteArrayView(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const onde::Lignes lignes = onde::Lignes::DepuisOctets(octets);
    qsizetype total = 0;
    for (qsizetype i = 0; i < lignes.size(); ++i) {
        total += lignes[i].size();
        // A line never holds a line break.
        if (lignes[i].contains(QLatin1Char('\n')) || lignes[i].contains(QLatin1Char('\r')))
            __builtin_trap();
    }
    (void)total;
    // Input that yields no line has no first line to recognise, and lignes[0] would be out of
    // range.
    if (!lignes.empty()) {
        const onde::Reconnaissance r = onde::TypePremiereLigne(lignes[0]);
        const int type = int(r.type);
        // -1 means an unrecognised header; 0 to 2 are the three kinds.
        if (type < -1 || type > 2)
            __builtin_trap();
        if (type == -1 && !r.séparateur.isEmpty())
            __builtin_trap(); // a separator only with a known kind
        // A recognised header must come with one of the two accepted separators, never an empty
        // one.
        if (type >= 0 && r.séparateur != QStringLiteral(";") && r.séparateur != QStringLiteral(","))
            __builtin_trap();
    }
    return 0;
}
