// Text loading and recognition on arbitrary bytes.
#include "extraction/entetes.h"
#include "platform/erreur.h"
#include "platform/lignes.h"

#include <cstddef>
#include <cstdint>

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
    if (!lignes.empty()) {
        QString separateur = QStringLiteral("?");
        const int type = onde::TypePremiereLigne(lignes[0], separateur);
        if (type < -1 || type > 2)
            __builtin_trap();
        if (type == -1 && separateur != QStringLiteral("?"))
            __builtin_trap(); // written on success only
        if (type >= 0 && separateur != QStringLiteral(";") && separateur != QStringLiteral(","))
            __builtin_trap();
    }
    return 0;
}
