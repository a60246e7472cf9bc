// The servers' answers: any bytes read as a multistatus, then the cards' texts in it.
#include "enligne/carte_en_ligne.h"
#include "enligne/reponses_dav.h"

#include <cstddef>
#include <cstdint>

namespace {

void LireCommeUneCarte(const QByteArray& texte) {
    const onde::CarteLue carte = onde::LireCarte(texte);
    if (carte.uid.contains(u'\n') || carte.nom.contains(u'\r'))
        __builtin_trap();
    // a card found untouched has the fields it was checked against
    if (carte.intacte && !carte.champs)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    const QByteArrayView octets(reinterpret_cast<const char*>(donnees), qsizetype(taille));
    const onde::Multistatus m = onde::LireMultistatus(octets);
    // nothing is trusted from what is not a sound answer
    if (!m.lu && !m.reponses.empty())
        __builtin_trap();
    for (const onde::ReponseDav& r : m.reponses) {
        if (r.statut != 0 && (r.statut < 100 || r.statut > 999))
            __builtin_trap();
        LireCommeUneCarte(r.donneesCarte);
    }
    // the same bytes as a card's text, as a server may send anything
    LireCommeUneCarte(octets.toByteArray());
    return 0;
}
