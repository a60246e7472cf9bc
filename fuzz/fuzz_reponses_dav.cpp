// The servers' answers: any bytes read as a multistatus, then the cards' texts in it.
#include "enligne/reponses_dav.h"
#include "enligne/synchro.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArrayView octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const onde::Multistatus m = onde::LireMultistatus(octets);
    // nothing is trusted from what is not a sound answer
    if (!m.lu && (!m.reponses.empty() || !m.jetonSynchro.isEmpty()))
        __builtin_trap();
    for (const onde::ReponseDav& r : m.reponses) {
        if (r.statut != 0 && (r.statut < 100 || r.statut > 999))
            __builtin_trap();
        onde::CarteServeur carte;
        onde::LireChampsCarte(r.donneesCarte, carte);
    }
    // the same bytes as a card's text, as a server may send anything
    onde::CarteServeur carte;
    onde::LireChampsCarte(octets.toByteArray(), carte);
    if (carte.uid.contains(u'\n') || carte.nom.contains(u'\r'))
        __builtin_trap();
    return 0;
}
