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

// Who a contact is, from its card's base name: a text of its own (the contact may view
// its row).
QString Personne(const QString& base, const TParent& contact) {
    return CleNomDeFichier(base) + QChar(0x1f) + CleIdentite(contact);
}

} // namespace

QString NomDeCarte(const TParent& contact) {
    return BaseDeCarte(contact) + QStringLiteral(".vcf");
}

Cartes::Cartes(qsizetype contacts) {
    m_personnes.reserve(contacts);
    m_noms.reserve(contacts);
    m_ordre.reserve(size_t(contacts));
}

void Cartes::inscrire(const TParent& contact) {
    const QString base = BaseDeCarte(contact);
    const QString personne = Personne(base, contact);
    auto place = m_personnes.constFind(personne);
    if (place == m_personnes.cend()) {
        QString nom = base + QStringLiteral(".vcf");
        for (int numero = 2; m_noms.contains(CleNomDeFichier(nom)); ++numero)
            nom = base + QStringLiteral(" (%1).vcf").arg(numero);
        m_noms.insert(CleNomDeFichier(nom));
        place = m_personnes.insert(personne, qsizetype(m_cartes.size()));
        m_cartes.push_back({nom, 0});
    }
    ++m_cartes[size_t(*place)].restantes;
    m_ordre.push_back(qint32(*place));
}

std::optional<QString> Cartes::aEcrire() {
    // the person of each contact is known from the first pass: not worked out again
    if (m_suivant >= m_ordre.size())
        return std::nullopt;
    Carte& carte = m_cartes[size_t(m_ordre[m_suivant++])];
    if (--carte.restantes > 0)
        return std::nullopt;
    return carte.nom;
}

} // namespace onde
