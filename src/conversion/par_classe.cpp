#include "conversion/par_classe.h"

#include "conversion/extraction_lue.h"
#include "conversion/par_classe_interne.h"

#include "conversion/parametres.h"
#include "extraction/colonnes.h"
#include "extraction/contact.h"
#include "extraction/entetes.h"
#include "extraction/rangee.h"
#include "platform/chemins.h"
#include "platform/erreur.h"
#include "platform/lignes.h"
#include "platform/texte.h"

#include <QCollator>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

namespace onde {

namespace {
constexpr qsizetype IndexClasse = ColonnesRepartis::Classe;

// A book never takes the extraction's own name: "Carnet_" goes in front.
QString HorsDeLaSource(QString nom, const QString& source) {
    if (FichiersIdentiques(nom, source))
        nom.prepend(QStringLiteral("Carnet_"));
    return nom;
}
} // namespace

// The book names, kept in the program's locale order without regard to case.
class NomsTries {
public:
    NomsTries() : m_collateur(LocaleDuProgramme()) {
        m_collateur.setCaseSensitivity(Qt::CaseInsensitive);
    }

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

QString TNewObject::NomDuFichier(const QString& AName, const QString& outDir) {
    if (!outDir.isEmpty() && outDir != PartieDossier(AName))
        return JoindreChemin(outDir, PartieNom(AName));
    return AName;
}

TNewObject::TNewObject(const QString& AName, const QString& outDir, Encodage encodage, bool liste) {
    FName = NomDuFichier(AName, outDir);
    const qsizetype point = AName.indexOf(QLatin1Char('.'));
    NomSimple = point < 0 ? QString() : AName.left(point);
    try {
        Fichier = std::make_unique<Carnet>(FName, encodage,
                                           liste ? std::optional<QString>(NomListeClasse(NomSimple))
                                                 : std::nullopt);
    } catch (const Erreur& cause) {
        throw Erreur(QStringLiteral("Erreur à la création du carnet"), cause.cause());
    }
}

QString NomCarnetClasse(QStringView classe, const QString& extension, const QString& source) {
    // A class such as "CE1/CE2" must not point into another folder.
    return HorsDeLaSource(NomDeFichierSur(classe) + extension, source);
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
    ValeursDesClasses<QString> nomsDesClasses;
    // the class named last, for the message of a row that fails
    const QString* dernier = nullptr;
    try {
        // Only the class of each row is read: a line without double quotes is not cut whole.
        for (qsizetype i = 1; i < lignes.size(); ++i) {
            const QStringView ligne = lignes[i];
            if (ligne.isEmpty())
                continue;
            Rangee champs;
            std::optional<QStringView> valeur = ChampSimple(ligne, séparateur, IndexClasse);
            if (!valeur) {
                champs = DecouperLigne(lignes, i, séparateur);
                valeur = champs.at(IndexClasse);
            }
            if (const QString* connu = nomsDesClasses.trouver(*valeur)) {
                dernier = connu;
                continue;
            }
            dernier = &nomsDesClasses.ajouter(*valeur, NomCarnetClasse(*valeur, extension, source));
            liste.ajouter(*dernier);
        }
    } catch (...) {
        throw Erreur(QStringLiteral("Un problème est survenu à la création du carnet : ") +
                     (dernier ? *dernier : QString()));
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
        lignes = ChargerExtraction(NomFic);
    } catch (...) {
        throw Erreur(QStringLiteral("Un problème est survenu à la création du carnet : "));
    }
    return QuellesClasses(lignes, NomFic, extension, séparateur);
}

Aiguillage::Aiguillage(const Lignes& lignes, const QString& source, const QString& extension,
                       const QString& séparateur)
    : m_source(source), m_extension(extension), m_liste(std::make_unique<NomsTries>()) {
    m_liste->prendre(QuellesClasses(lignes, source, extension, séparateur));
}

Aiguillage::~Aiguillage() = default;

Aiguillage::Aiguillage(const Aiguillage& autre)
    : m_source(autre.m_source), m_extension(autre.m_extension),
      m_liste(std::make_unique<NomsTries>()) {
    m_liste->prendre(autre.noms());
}

const QStringList& Aiguillage::noms() const {
    return m_liste->noms();
}

qsizetype Aiguillage::livre(const Rangee& champs) {
    if (champs.size() <= IndexClasse)
        return -1;
    return livreDe(champs[IndexClasse]);
}

qsizetype Aiguillage::livreDe(QStringView classe) {
    if (const qsizetype* livre = m_livres.trouver(classe))
        return *livre;
    const qsizetype livre = m_liste->indexDe(NomCarnetClasse(classe, m_extension, m_source));
    m_livres.ajouter(classe, livre);
    return livre;
}

std::vector<std::unique_ptr<TNewObject>> GestCarnets(const QStringList& listeDesCarnets,
                                                     const QString& source, const QString& outDir,
                                                     Encodage encodage, bool liste) {
    std::vector<std::unique_ptr<TNewObject>> carnets;
    carnets.reserve(size_t(listeDesCarnets.size()));
    for (const QString& nom : listeDesCarnets)
        carnets.push_back(
            std::make_unique<TNewObject>(HorsDeLaSource(nom, source), outDir, encodage, liste));
    return carnets;
}

std::function<qsizetype(QStringView)> CarnetsDesClasses(const Lignes& lignes, const QString& source,
                                                        const QString& extension,
                                                        const QString& séparateur) {
    auto aiguillage = std::make_shared<Aiguillage>(lignes, source, extension, séparateur);
    return [aiguillage](QStringView classe) { return aiguillage->livreDe(classe); };
}

std::function<qsizetype(QStringView)> CarnetsDesFiches(const ParametresRun& p,
                                                       const ExtractionLue& extraction) {
    if (extraction.type() != TypeExtraction::ElevesRepartis)
        return {};
    return CarnetsDesClasses(extraction.lignes, p.source, FormatDuRun(p).extension,
                             extraction.reconnaissance.séparateur);
}

QString DossierDesClasses(const ParametresRun& p) {
    return p.outDir.isEmpty() ? p.dossierCourant : p.outDir;
}

QStringList CheminsDesCarnets(const QStringList& listeDesCarnets, const QString& outDir,
                              const QString& source) {
    QStringList chemins;
    for (const QString& nom : listeDesCarnets)
        chemins << TNewObject::NomDuFichier(source.isEmpty() ? nom : HorsDeLaSource(nom, source),
                                            outDir);
    return chemins;
}

} // namespace onde
