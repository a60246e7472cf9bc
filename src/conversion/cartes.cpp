#include "conversion/cartes.h"

#include "conversion/regroupement.h"
#include "platform/chemins.h"

namespace onde {

namespace {

QString BaseDeCarte(const TParent& contact) {
    // a name can no longer leave the folder or fail the run on a character the file
    // system refuses
    return NomDeFichierSur(contact.nom + QLatin1Char(' ') + contact.prénom);
}

QString Personne(const TParent& contact) {
    return CleNomDeFichier(BaseDeCarte(contact)) + QChar(0x1f) + CleIdentite(contact);
}

} // namespace

QString NomDeCarte(const TParent& contact) {
    return BaseDeCarte(contact) + QStringLiteral(".vcf");
}

void Cartes::inscrire(const TParent& contact) {
    Carte& carte = m_personnes[Personne(contact)];
    if (carte.restantes++ > 0)
        return;
    const QString base = BaseDeCarte(contact);
    QString nom = base + QStringLiteral(".vcf");
    for (int numero = 2; m_noms.contains(CleNomDeFichier(nom)); ++numero)
        nom = base + QStringLiteral(" (%1).vcf").arg(numero);
    m_noms.insert(CleNomDeFichier(nom));
    carte.nom = nom;
}

std::optional<QString> Cartes::aEcrire(const TParent& contact) {
    const auto carte = m_personnes.find(Personne(contact));
    if (carte == m_personnes.end())
        return std::nullopt;
    if (--carte->restantes > 0)
        return std::nullopt;
    return carte->nom;
}

} // namespace onde
