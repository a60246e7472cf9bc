// Row splitting and mapping on arbitrary rows of each kind.
#include "extraction/contact.h"
#include "extraction/rangee.h"
#include "platform/encodage.h"
#include "platform/erreur.h"
#include "platform/fichier_texte.h"
#include "platform/lignes.h"

#include <cstddef>
#include <cstdint>

namespace {
class PuitsNul : public onde::PuitsContacts {
public:
    void EnregistrerContact(const onde::ContactEmprunte& contact) override {
        taille += contact.patronyme.size() + contact.enfants.size() + contact.mél.size();
        ++contacts;
    }
    qsizetype taille = 0;
    int contacts = 0;
};

bool MemesChamps(const onde::Rangee& a, const onde::Rangee& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* donnees, size_t taille) {
    if (taille < 1)
        return 0;
    // First byte: the kind (0 to 2) and the separator.
    const auto type = onde::TypeExtraction(donnees[0] % 3);
    const QString séparateur = (donnees[0] & 0x80) ? QStringLiteral(",") : QStringLiteral(";");
    const QString ligne = onde::DecoderAnsi(
        QByteArrayView(reinterpret_cast<const char*>(donnees + 1), qsizetype(taille - 1)));

    onde::Rangee rangee = onde::DecouperLigne(ligne, séparateur);

    // The run splits the line in place inside the loaded text: same fields.
    const onde::Lignes lignes = onde::Lignes::DepuisTexte(QStringLiteral("entete\r\n") + ligne);
    if (lignes.size() == 2 && lignes[1] == ligne) {
        const onde::Rangee enPlace = onde::DecouperLigne(lignes, 1, séparateur);
        if (!MemesChamps(rangee, enPlace))
            __builtin_trap();
    }

    PuitsNul puits;
    try {
        onde::TraiterLigne(type, rangee, puits);
        // at most two records per row
        if (puits.contacts > 2)
            __builtin_trap();
        if (rangee.size() > 0) {
            // a continuation line of the not-distributed kind
            rangee.RemplacerDernier(QStringLiteral("suite"));
            onde::TraiterLigne(type, rangee, puits);
        }
    } catch (const onde::Erreur&) {
        // the expected outcome of a short or malformed row
    }
    return 0;
}
