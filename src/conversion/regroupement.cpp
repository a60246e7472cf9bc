#include "conversion/regroupement.h"

namespace onde {

namespace {

// `texte` followed by `ajout`, " * " apart, unless `ajout` is empty or already one of
// the pieces.
void AjouterPiece(QString& texte, QStringView piece) {
    if (piece.isEmpty())
        return;
    const QString ajout = piece.toString();
    if (texte.isEmpty()) {
        texte = ajout;
        return;
    }
    const QString séparateur = QStringLiteral(" * ");
    if (texte == ajout || texte.startsWith(ajout + séparateur) ||
        texte.endsWith(séparateur + ajout) || texte.contains(séparateur + ajout + séparateur))
        return;
    texte += séparateur + ajout;
}

void Completer(QString& champ, QStringView autre) {
    if (champ.isEmpty())
        champ = autre.toString();
}

} // namespace

// The unit separator cannot be typed in a field of an extraction, so that no two different
// sets of texts give the same key.
QString CleIdentite(const ContactEmprunte& c) {
    const QChar séparateur(0x1f);
    if (!c.mél.isEmpty())
        return c.mél.toString().toCaseFolded();
    QString cle;
    for (const QStringView texte : {c.adresse, c.code_postal, c.commune, c.pays})
        cle.append(séparateur).append(texte);
    return cle;
}

QString ClePersonne(const ContactEmprunte& c) {
    // the name compared as the same on every system (a card's file name follows the file
    // system, which differs between Windows and Linux)
    const QChar séparateur(0x1f);
    QString nom;
    nom.reserve(c.nom.size() + 1 + c.prénom.size());
    nom.append(c.nom).append(séparateur).append(c.prénom);
    return nom.normalized(QString::NormalizationForm_C).toCaseFolded() + séparateur +
           CleIdentite(c).normalized(QString::NormalizationForm_C);
}

void Fusionner(TParent& premier, const ContactEmprunte& contact) {
    AjouterPiece(premier.enfants, contact.enfants);
    AjouterPiece(premier.classe, contact.classe);
    Completer(premier.civilité, contact.civilité);
    Completer(premier.téléphone_travail, contact.téléphone_travail);
    Completer(premier.téléphone_portable, contact.téléphone_portable);
    Completer(premier.téléphone_maison, contact.téléphone_maison);
    // the postal address goes whole or not at all: pieces of two addresses make none
    if (premier.adresse.isEmpty() && premier.code_postal.isEmpty() && premier.commune.isEmpty()) {
        premier.adresse = contact.adresse.toString();
        premier.code_postal = contact.code_postal.toString();
        premier.commune = contact.commune.toString();
        premier.pays = contact.pays.toString();
    }
}

bool Regroupement::ajouter(const ContactEmprunte& contact, qsizetype& indice) {
    // a responsible left blank in the extraction names nobody: never the same parent
    const bool personne = contact.patronyme.trimmed().isEmpty();
    const QString cle = personne ? QString() : ClePersonne(contact);
    const auto trouve = personne ? m_indices.constEnd() : m_indices.constFind(cle);
    if (trouve == m_indices.constEnd()) {
        indice = qsizetype(m_contacts.size());
        if (!personne)
            m_indices.insert(cle, indice);
        m_contacts.push_back(contact.copie());
        return false;
    }
    indice = *trouve;
    Fusionner(m_contacts[size_t(indice)], contact);
    return true;
}

} // namespace onde
