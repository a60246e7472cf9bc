#include "conversion/par_classe.h"

#include "books/liste_diffusion.h"
#include "conversion/conversion.h"
#include "conversion/reencodage.h"
#include "conversion/sauvegarde.h"
#include "extraction/colonnes.h"
#include "extraction/contact.h"
#include "extraction/entetes.h"
#include "extraction/rangee.h"
#include "platform/chemins.h"
#include "platform/erreur.h"
#include "platform/lignes.h"

#include <QCollator>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <algorithm>

namespace onde {

namespace {

constexpr qsizetype IndexClasse = ColonnesRepartis::Classe;

// The book names, kept in the user's locale order without regard to case.
class NomsTries {
public:
    NomsTries() : m_collateur(QLocale()) { m_collateur.setCaseSensitivity(Qt::CaseInsensitive); }

    // Adds `nom` unless a name equal to it without regard to case is there already.
    void ajouter(const QString& nom) {
        const auto place = borne(nom);
        if (place != m_noms.end() && m_collateur.compare(*place, nom) == 0)
            return;
        m_noms.insert(place, nom);
    }

    // Place of the name equal to `nom` without regard to case; -1 when none is.
    qsizetype indexDe(const QString& nom) const {
        const auto place = borne(nom);
        if (place == m_noms.end() || m_collateur.compare(*place, nom) != 0)
            return -1;
        return place - m_noms.begin();
    }

    const QStringList& noms() const { return m_noms; }
    void prendre(QStringList noms) { m_noms = std::move(noms); }

private:
    QStringList::const_iterator borne(const QString& nom) const {
        return std::lower_bound(
            m_noms.cbegin(), m_noms.cend(), nom,
            [this](const QString& a, const QString& b) { return m_collateur.compare(a, b) < 0; });
    }

    QCollator m_collateur;
    QStringList m_noms;
};

} // namespace

TNewObject::TNewObject(const QString& AName, const QString& outDir) {
    const QString dossier = PartieDossier(AName);
    if (!outDir.isEmpty() && outDir != dossier)
        FName = JoindreChemin(outDir, PartieNom(AName));
    else
        FName = AName;
    const qsizetype point = AName.indexOf(QLatin1Char('.'));
    NomSimple = point < 0 ? QString() : AName.left(point);
    try {
        Fichier.ouvrir(FName, Encodage::Ansi);
    } catch (const Erreur&) {
        throw Erreur(QStringLiteral("Erreur à la création du carnet"));
    }
}

QString NomCarnetClasse(QStringView classe, const QString& extension, const QString& source) {
    // A class such as "CE1/CE2" must not point into another folder.
    QString nom = NomDeFichierSur(classe) + extension;
    if (FichiersIdentiques(nom, source))
        nom.prepend(QStringLiteral("Carnet_"));
    return nom;
}

QString NomListeClasse(QStringView NomSimple) {
    QString nom = QStringLiteral("liste_");
    nom.reserve(nom.size() + NomSimple.size());
    bool espace = false;
    for (const QChar c : NomSimple) {
        if (c == QLatin1Char(' ')) {
            if (!espace)
                nom += c;
            espace = true;
            continue;
        }
        espace = false;
        switch (c.unicode()) {
        case ',':
        case ';':
        case '"':
        case '<':
        case '>':
            nom += QLatin1Char('_');
            break;
        default:
            nom += c;
        }
    }
    return nom;
}

QStringList QuellesClasses(const Lignes& lignes, const QString& source, const QString& extension,
                           const QString& séparateur) {
    NomsTries liste;
    // Most lines repeat a class already met: each value is named and sorted once.
    QHash<QString, QString> nomsDesClasses;
    QString classe;
    bool classeLue = false;
    QString dernier;
    try {
        for (qsizetype i = 1; i < lignes.size(); ++i) {
            const QStringView ligne = lignes[i];
            if (ligne.isEmpty())
                continue;
            const Rangee champs = DecouperLigne(lignes, i, séparateur);
            const QStringView valeur = champs.at(IndexClasse);
            if (classeLue && valeur == classe)
                continue;
            classe = valeur.toString();
            classeLue = true;
            const auto connu = nomsDesClasses.constFind(classe);
            if (connu != nomsDesClasses.cend()) {
                dernier = *connu;
                continue;
            }
            dernier = NomCarnetClasse(classe, extension, source);
            liste.ajouter(dernier);
            nomsDesClasses.insert(classe, dernier);
        }
    } catch (...) {
        throw Erreur(QStringLiteral("Un problème est survenu à la création du carnet : ") +
                     dernier);
    }
    return liste.noms();
}

QStringList QuellesClasses(TypeExtraction type_extraction, const QString& NomFic,
                           const QString& extension, const QString& séparateur) {
    if (!QFileInfo::exists(NomFic) || (type_extraction != TypeExtraction::ElevesRepartis &&
                                       type_extraction != TypeExtraction::ElevesNonRepartis))
        return {};
    Lignes lignes;
    try {
        lignes = ChargerLignes(NomFic);
    } catch (...) {
        throw Erreur(QStringLiteral("Un problème est survenu à la création du carnet : "));
    }
    return QuellesClasses(lignes, NomFic, extension, séparateur);
}

std::vector<std::unique_ptr<TNewObject>> GestCarnets(const QStringList& listeDesCarnets,
                                                     const QString& source, const QString& outDir) {
    std::vector<std::unique_ptr<TNewObject>> carnets;
    carnets.reserve(size_t(listeDesCarnets.size()));
    for (QString nom : listeDesCarnets) {
        if (FichiersIdentiques(nom, source))
            nom.prepend(QStringLiteral("Carnet_"));
        carnets.push_back(std::make_unique<TNewObject>(nom, outDir));
    }
    return carnets;
}

void BrancheParClasse(const Lignes& lignes, TypeExtraction type, const ParametresRun& parametres,
                      const QString& extension, const QString& séparateur, QString outDir,
                      const Horloge& horloge, PuitsRun& puits) {
    const QString& source = parametres.source;

    // The run has just loaded the source: list the classes from those same lines, so
    // that every row finds the book listed for it.
    NomsTries liste;
    liste.prendre(QuellesClasses(lignes, source, extension, séparateur));
    const QStringList& noms = liste.noms();

    // Every backup before any book is opened: a book never replaces a file that a
    // backup was asked for.
    for (const QString& nom : noms) {
        if (!FichiersIdentiques(nom, source))
            SauvegarderCarnet(JoindreChemin(outDir, nom), parametres.copie, horloge);
    }

    // Owned here: a failure further on closes every book on its way up.
    std::vector<std::unique_ptr<TNewObject>> carnets = GestCarnets(noms, source, outDir);

    QHash<QString, qsizetype> livres; // class value as read -> place of its book
    QString classePrecedente;
    qsizetype livrePrecedent = -1;
    bool precedent = false;
    for (qsizetype i = 1; i < lignes.size(); ++i) {
        const QStringView ligne = lignes[i];
        if (ligne.isEmpty())
            continue;
        const Rangee champs = DecouperLigne(lignes, i, séparateur);
        if (champs.size() <= IndexClasse)
            continue;
        const QStringView classe = champs[IndexClasse];
        qsizetype livre;
        if (precedent && classe == classePrecedente) {
            livre = livrePrecedent;
        } else {
            classePrecedente = classe.toString();
            const auto trouve = livres.constFind(classePrecedente);
            if (trouve != livres.cend()) {
                livre = *trouve;
            } else {
                livre = liste.indexDe(NomCarnetClasse(classe, extension, source));
                livres.insert(classePrecedente, livre);
            }
            livrePrecedent = livre;
            precedent = true;
        }
        if (livre < 0)
            continue;
        puits.DesignerCarnet(carnets[size_t(livre)]->Fichier);
        TraiterLigne(type, champs, puits);
    }

    for (std::unique_ptr<TNewObject>& carnet : carnets) {
        const QString fName = carnet->FName;
        const QString nomSimple = carnet->NomSimple;
        carnet->Fichier.fermer();
        carnet.reset();
        if (parametres.listeDiffusion)
            EcrireListeDiffusion(fName, NomListeClasse(nomSimple));
        // Mail clients read books as UTF-8: the same final encoding as a single book.
        doEncodage(fName, parametres.encodage);
    }
}

} // namespace onde
